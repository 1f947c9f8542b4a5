#include "rule/rule.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "formats/json.h"

namespace quillnest_client::rule {
namespace {

constexpr std::array<std::string_view, 6> KEYS = {"type", "dataType", "action",
                                                  "from", "to",       "applyToWebsocketUpgrade"};

// The value given for each key, or null.
using Fields = std::array<const json::Value*, KEYS.size()>;

std::optional<Fields> collect_fields(const json::Value& value) {
  Fields fields{};
  if (const auto* object = value.as<json::Object>()) {
    for (const json::Member& member : *object) {
      const std::size_t index = std::ranges::find(KEYS, member.name) - KEYS.begin();
      if (index == KEYS.size()) {
        continue;
      }
      if (fields[index] != nullptr) {
        return std::nullopt;
      }
      fields[index] = &member.value;
    }
    return fields;
  }
  if (const auto* array = value.as<json::Array>(); array && array->size() <= fields.size()) {
    std::ranges::transform(*array, fields.begin(), [](const auto& element) { return &element; });
    return fields;
  }
  return std::nullopt;
}

template <typename T>
bool read(const json::Value* field, T& out) {
  const T* content = field ? field->as<T>() : nullptr;
  if (content) {
    out = *content;
  }
  return content != nullptr;
}

// A variant is given by its name: as a string, or as the only member of an object, set to null.
template <typename Enum>
bool read(const json::Value* field, Enum& out, std::initializer_list<std::string_view> variants) {
  std::string name;
  if (json::Object object; read(field, object)) {
    if (object.size() == 1 && object.front().value.as<std::nullptr_t>()) {
      name = object.front().name;
    }
  } else {
    read(field, name);
  }
  const auto variant = std::ranges::find(variants, name);
  if (variant == variants.end()) {
    return false;
  }
  out = static_cast<Enum>(variant - variants.begin());
  return true;
}

}  // namespace

std::optional<Rule> rule_from_json(std::string_view text) {
  const auto value = json::parse(text, json::RepeatedNames::Keep);
  const auto fields = value ? collect_fields(*value) : std::nullopt;
  if (!fields) {
    return std::nullopt;
  }
  const auto [type, data_type, action, from, to, on_upgrade] = *fields;
  Rule rule{};
  if (read(type, rule.type, {"HEADER", "BODY"}) &&
      read(data_type, rule.dataType, {"PLAIN", "JSON"}) &&
      read(action, rule.action, {"CREATE", "DELETE", "UPDATE"}) && read(from, rule.from) &&
      read(to, rule.to) && (!on_upgrade || read(on_upgrade, rule.applyToWebsocketUpgrade))) {
    return rule;
  }
  return std::nullopt;
}

}  // namespace quillnest_client::rule
