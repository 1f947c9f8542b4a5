// An input is a line with the rule's `from`, a line with its `to`, and then the body. It is tried
// as a PLAIN rule and as a JSON rule.

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "formats/json.h"
#include "formats/text.h"
#include "fuzz/property.h"
#include "http_proxy/body_rules.h"
#include "jsonpath/compiler.h"
#include "jsonpath/evaluator.h"

namespace quillnest_client::test {
namespace {

using rule::RuleAction;
using rule::RuleDataType;

struct Input {
  std::string from;
  std::string to;
  std::string body;

  std::string apply(RuleDataType reading, RuleAction action) const {
    const auto rules =
        http_proxy::prepare_body_rules({{rule::RuleType::BODY, reading, action, from, to}});
    std::string result = http_proxy::apply_body_rules(body, rules).value();
    if (result != body && !result.empty()) {
      require(http_proxy::apply_body_rules(body, rules, {.bytes = result.size()}) &&
                  !http_proxy::apply_body_rules(body, rules, {.bytes = result.size() - 1}),
              "a result's size is foreseen to the byte");
    }
    return result;
  }
};

std::string take_line(std::string_view& text) {
  const std::string_view line = text.substr(0, text.find('\n'));
  text.remove_prefix(std::min(line.size() + 1, text.size()));
  return decode_lossy(line);
}

void check_plain_rule(const Input& input) {
  const std::string result = input.apply(RuleDataType::PLAIN, RuleAction::UPDATE);
  if (!is_valid_utf8(input.body) || !contains(input.body, input.from)) {
    require(result == input.body, "a PLAIN rule with nothing to do leaves the bytes");
    return;
  }
  require(is_valid_utf8(result) && contains(result, input.to), "text stays text, and holds `to`");
  const Input idle{input.from, input.from, input.body};
  require(idle.apply(RuleDataType::PLAIN, RuleAction::UPDATE) == input.body,
          "replacing a text by itself changes nothing");
}

bool is_compact_json(const std::string& text) {
  const auto document = json::parse(text);
  return document && json::write(*document) == text;
}

void check_selection(const std::string& path, const json::Value& document,
                     std::vector<const json::Value*> selected) {
  std::ranges::sort(selected);
  require(std::ranges::adjacent_find(selected) == selected.end(), "no node is selected twice");

  // The added filter may be one level too many, and then does not compile.
  const auto filter = jsonpath::compile(fmt::format("$[?count({0}) >= {1} && {2}{0}]", path,
                                                    selected.size(), selected.empty() ? "!" : ""));
  if (filter) {
    require(jsonpath::select(*filter, document) ==
                jsonpath::select(*jsonpath::compile("$.*"), document),
            "a path finds its nodes inside a filter too");
  }
}

void check_json_rule(const Input& input) {
  const std::string updated = input.apply(RuleDataType::JSON, RuleAction::UPDATE);
  const std::string deleted = input.apply(RuleDataType::JSON, RuleAction::DELETE);
  const auto path = jsonpath::compile(input.from);
  const auto document = json::parse(input.body);
  if (!path || !document) {
    require(updated == input.body && deleted == input.body, "a skipped rule leaves the bytes");
    return;
  }
  require(is_compact_json(deleted), "a deletion gives compact JSON");
  // A nested replacement can make the document too deep to read.
  const auto brackets = std::ranges::count(updated, '[') + std::ranges::count(updated, '{');
  require(is_compact_json(updated) || static_cast<std::size_t>(brackets) > json::MAX_DEPTH,
          "a replacement gives compact JSON");

  const auto selected = jsonpath::select(*path, *document);
  check_selection(input.from, *document, selected);
  if (selected.empty() || selected.front() == &*document) {
    require(updated == json::write(*document), "only selected nodes below the root change");
  } else {
    const auto is_null = [](const json::Value* node) { return node->as<std::nullptr_t>(); };
    require((deleted == json::write(*document)) == std::ranges::all_of(selected, is_null),
            "a deletion shows unless all it selects is null");
  }
}

}  // namespace
}  // namespace quillnest_client::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillnest_client::test;
  std::string_view text = as_text(data, size);
  const Input input{.from = take_line(text), .to = take_line(text), .body = std::string(text)};
  check_plain_rule(input);
  check_json_rule(input);
  return 0;
}
