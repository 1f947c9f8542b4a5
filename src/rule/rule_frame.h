#pragma once

#include <cstddef>
#include <string_view>

#include "platform/error.h"
#include "rule/rule.h"

// The server sends each rule as "RULE.<count>.<count bytes of JSON>", and a count of 0 at the end.
namespace quillnest_client::rule {

inline constexpr std::string_view RULE_TAG = "RULE.";

// What the rule frames of one handshake may total.
inline constexpr std::size_t MAX_RULE_BYTES = 16 * 1024 * 1024;

struct RuleFrame {
  enum class Kind { Incomplete, Parsed, End };

  Kind kind = Kind::Incomplete;
  std::size_t used = 0;  // bytes that the frame occupies
  Rule rule{};           // of a Parsed frame
};

// Reads the frame at the front of `bytes`. `used_before` is what the handshake's earlier frames
// have taken of MAX_RULE_BYTES.
Result<RuleFrame> try_parse_rule_frame(std::string_view bytes, std::size_t used_before = 0);

}  // namespace quillnest_client::rule
