#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rule/rule.h"

// Both functions take a complete head, whatever its bytes and line ends. Lines that they leave
// alone keep their bytes; lines that they write end in CRLF, and new ones go before the empty line.
namespace quillnest_client::http_proxy {

// Applies the HEADER rules in order. On a WebSocket upgrade only those marked for it apply, and one
// that would touch a header of the upgrade itself is skipped with a line on standard error.
std::string apply_header_rules(std::string_view head, const rule::RuleList& rules,
                               bool is_websocket_upgrade);

// Leaves exactly one Content-Length line: in the place of the first, or else as the last header.
std::string set_content_length(std::string_view head, std::uint64_t length);

}  // namespace quillnest_client::http_proxy
