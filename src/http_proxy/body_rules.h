#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "formats/json.h"
#include "jsonpath/query.h"
#include "platform/error.h"
#include "rule/rule.h"

namespace quillnest_client::http_proxy {

// For one body that a rule has rewritten, and for all that a session holds back for the rules.
inline constexpr std::size_t MAX_BODY_BYTES = 128 * 1024 * 1024;

struct BodyLimits {
  std::size_t bytes = MAX_BODY_BYTES;
  std::size_t json_values = json::MAX_VALUES;
};

struct PlainRule {
  std::string from;
  std::string to;
};

struct JsonRule {
  jsonpath::Query path;
  std::optional<json::Value> replacement;  // none if it alone has too many values
};

using BodyRules = std::vector<std::variant<PlainRule, JsonRule>>;

// The BODY rules in order, without those whose path is invalid. Their texts must be valid UTF-8.
// This can take long, so it is done once for a session, and off its loop.
BodyRules prepare_body_rules(const rule::RuleList& rules);

// Applies the rules to the whole body of a request, each to what the one before left. A JSON rule
// leaves the body in compact form even if its path selects nothing. A rule is skipped, and leaves
// the bytes as they are, if the body is not UTF-8 (PLAIN) or not JSON (JSON).
//
// Fails, before the memory is spent, if what a rule reads or would produce is beyond the limits.
Result<std::string> apply_body_rules(std::string body, const BodyRules& rules,
                                     const BodyLimits& limits = {});

Error body_too_large(std::size_t max_bytes);

}  // namespace quillnest_client::http_proxy
