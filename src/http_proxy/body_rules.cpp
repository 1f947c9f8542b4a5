#include "http_proxy/body_rules.h"

#include <optional>
#include <string_view>
#include <utility>

#include "formats/json.h"
#include "formats/text.h"
#include "jsonpath/compiler.h"
#include "jsonpath/evaluator.h"

namespace quillnest_client::http_proxy {
namespace {

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  for (auto at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
    result.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  result += text;
  return result;
}

std::string insert_at_every_boundary(std::string_view text, std::string_view insertion) {
  std::string result(insertion);
  while (!text.empty()) {
    const std::size_t length = first_char(text).length;
    result.append(text.substr(0, length)).append(insertion);
    text.remove_prefix(length);
  }
  return result;
}

std::optional<std::string> rewrite_text(std::string_view body, const rule::Rule& rule) {
  if (!is_valid_utf8(body)) {
    return std::nullopt;
  }
  return rule.from.empty() ? insert_at_every_boundary(body, rule.to)
                           : replace_all(body, rule.from, rule.to);
}

json::Value replacement_of(const rule::Rule& rule) {
  if (rule.action == rule::RuleAction::DELETE) {
    return {nullptr};
  }
  return json::parse(rule.to).value_or(json::Value{rule.to});
}

std::optional<std::string> rewrite_json(std::string_view body, const rule::Rule& rule) {
  const auto path = jsonpath::compile(rule.from);
  auto document = path ? json::parse(body) : std::nullopt;
  if (!document) {
    return std::nullopt;
  }
  jsonpath::replace(*path, *document, replacement_of(rule));
  return json::write(*document);
}

}  // namespace

std::string apply_body_rules(std::string body, const rule::RuleList& rules) {
  for (const rule::Rule& rule : rules) {
    if (rule.type != rule::RuleType::BODY) {
      continue;
    }
    auto rewritten = rule.dataType == rule::RuleDataType::PLAIN ? rewrite_text(body, rule)
                                                                : rewrite_json(body, rule);
    if (rewritten) {
      body = std::move(*rewritten);
    }
  }
  return body;
}

}  // namespace quillnest_client::http_proxy
