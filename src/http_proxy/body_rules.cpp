#include "http_proxy/body_rules.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "formats/text.h"
#include "jsonpath/compiler.h"
#include "jsonpath/evaluator.h"
#include "platform/memory.h"

namespace quillnest_client::http_proxy {
namespace {

// The work on a large body leaves so many small blocks behind that they would add to the next peak.
void tidy_up_after(std::size_t body_bytes) {
  constexpr std::size_t LARGE = 256 * 1024;
  if (body_bytes >= LARGE) {
    return_small_blocks_to_the_system();
  }
}

Failure too_many_values(const BodyLimits& limits) {
  return fail("тело запроса не уместилось в {} значений JSON", limits.json_values);
}

// Hands the rewritten text to `emit`, piece by piece.
void replace_all(std::string_view text, const PlainRule& rule, auto emit) {
  if (rule.from.empty()) {
    emit(rule.to);
    while (!text.empty()) {
      const std::size_t length = first_char(text).length;
      emit(text.substr(0, length));
      emit(rule.to);
      text.remove_prefix(length);
    }
    return;
  }
  for (auto at = text.find(rule.from); at != std::string_view::npos; at = text.find(rule.from)) {
    emit(text.substr(0, at));
    emit(rule.to);
    text.remove_prefix(at + rule.from.size());
  }
  emit(text);
}

Result<std::string> rewrite(std::string body, const PlainRule& rule, const BodyLimits& limits) {
  if (!is_valid_utf8(body)) {
    return body;
  }
  std::size_t size = 0;
  replace_all(body, rule, [&](std::string_view piece) { size += piece.size(); });
  if (size > limits.bytes) {
    return fail(body_too_large(limits.bytes));
  }
  std::string result;
  result.reserve(size);
  replace_all(body, rule, [&](std::string_view piece) { result += piece; });
  return result;
}

Result<std::string> rewrite(std::string body, const JsonRule& rule, const BodyLimits& limits) {
  auto document = json::parse_within(body, limits.json_values);
  if (!document) {
    if (document.error() == json::ParseError::TooManyValues) {
      return too_many_values(limits);
    }
    return body;
  }
  std::string().swap(body);  // gives its memory back

  const auto places = jsonpath::set_to_null(rule.path, *document);
  std::size_t size = json::written_size(*document);
  if (!places.empty()) {
    if (!rule.replacement) {
      return too_many_values(limits);
    }
    const std::size_t added = places.size() * (json::count_values(*rule.replacement) - 1);
    if (json::count_values(*document) + added > limits.json_values) {
      return too_many_values(limits);
    }
    size -= places.size() * json::written_size(*places.front());
    size += places.size() * json::written_size(*rule.replacement);
  }
  if (size > limits.bytes) {
    return fail(body_too_large(limits.bytes));
  }
  for (json::Value* place : places) {
    *place = *rule.replacement;
  }
  tidy_up_after(size);
  return json::write(*document, size);
}

std::optional<json::Value> replacement_of(const rule::Rule& rule) {
  if (rule.action == rule::RuleAction::DELETE) {
    return json::Value{nullptr};
  }
  auto value = json::parse_within(rule.to, json::MAX_VALUES);
  if (value) {
    return std::move(*value);
  }
  if (value.error() == json::ParseError::NotJson) {
    return json::Value{rule.to};
  }
  return std::nullopt;
}

}  // namespace

BodyRules prepare_body_rules(const rule::RuleList& rules) {
  BodyRules prepared;
  for (const rule::Rule& rule : rules) {
    if (rule.type != rule::RuleType::BODY) {
      continue;
    }
    if (rule.dataType == rule::RuleDataType::PLAIN) {
      prepared.emplace_back(PlainRule{rule.from, rule.to});
    } else if (auto path = jsonpath::compile(rule.from)) {
      prepared.emplace_back(JsonRule{std::move(*path), replacement_of(rule)});
    }
  }
  return prepared;
}

Result<std::string> apply_body_rules(std::string body, const BodyRules& rules,
                                     const BodyLimits& limits) {
  for (const auto& rule : rules) {
    const std::size_t size_before = body.size();
    auto rewritten =
        std::visit([&](const auto& form) { return rewrite(std::move(body), form, limits); }, rule);
    tidy_up_after(std::max(size_before, rewritten ? rewritten->size() : 0));
    if (!rewritten) {
      return rewritten;
    }
    body = std::move(*rewritten);
  }
  return body;
}

Error body_too_large(std::size_t max_bytes) {
  return {fmt::format("тело запроса не уместилось в {} байт", max_bytes)};
}

}  // namespace quillnest_client::http_proxy
