#pragma once

#include <string>

#include "rule/rule.h"

namespace quillnest_client::http_proxy {

// Applies the BODY rules in order to the whole body of a request, each to what the one before
// left. A JSON rule leaves the body in compact form even if its path selects nothing. A rule is
// skipped, and leaves the bytes as they are, if the body is not UTF-8 (PLAIN), or if the body is
// not JSON or the path is invalid (JSON). The texts of the rules must be valid UTF-8.
std::string apply_body_rules(std::string body, const rule::RuleList& rules);

}  // namespace quillnest_client::http_proxy
