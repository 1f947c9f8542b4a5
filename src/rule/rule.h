#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest_client::rule {

enum class RuleType : std::uint8_t { HEADER, BODY };
enum class RuleDataType : std::uint8_t { PLAIN, JSON };
enum class RuleAction : std::uint8_t { CREATE, DELETE, UPDATE };

// One rewrite rule, as the server sends it. The fields are named after their JSON keys.
struct Rule {
  RuleType type;
  RuleDataType dataType;  // how a body rule reads the body
  RuleAction action;
  std::string from;  // a header name, the text to search for, or a JSONPath
  std::string to;    // a header line or value, the replacement text, or replacement JSON
  bool applyToWebsocketUpgrade = false;

  bool operator==(const Rule&) const = default;
};

// In the order received, which is the order applied.
using RuleList = std::vector<Rule>;

// Reads an object with the six keys, or an array of the fields in their order. The last field is
// optional in both. A text of more than json::MAX_VALUES values is no rule.
std::optional<Rule> rule_from_json(std::string_view text);

}  // namespace quillnest_client::rule
