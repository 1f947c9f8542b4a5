#include "formats/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstring>
#include <iterator>
#include <numeric>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "formats/text.h"

namespace quillnest_client::json {
namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Doubles of a magnitude between these are written without an exponent. From 1e16 on, that would
// take digits which the value does not need.
constexpr double PLAIN_FROM = 1e-5;
constexpr double PLAIN_BELOW = 1e16;

// Sorting brings equal names together. A hash table would too, but the sender chooses the names
// and could make them all collide.
void merge_repeated_names(Object& object) {
  if (object.size() < 2) {
    return;
  }
  std::vector<std::size_t> by_name(object.size());
  std::iota(by_name.begin(), by_name.end(), 0);
  std::ranges::stable_sort(by_name, {},
                           [&](std::size_t at) -> std::string_view { return object[at].name; });

  std::vector<bool> is_repetition(object.size());
  std::size_t first = by_name.front();
  for (const std::size_t at : by_name) {
    if (at != first && object[at].name == object[first].name) {
      object[first].value = std::move(object[at].value);
      is_repetition[at] = true;
    } else {
      first = at;
    }
  }

  std::size_t kept = 0;
  for (std::size_t at = 0; at < object.size(); ++at) {
    if (!is_repetition[at]) {
      if (kept != at) {
        object[kept] = std::move(object[at]);
      }
      ++kept;
    }
  }
  object.resize(kept);
}

// Builds a document from the parser's events. Returning false stops the parser.
class DocumentBuilder final : public nlohmann::json::json_sax_t {
 public:
  DocumentBuilder(Value& root, RepeatedNames repeated) : root_(root), repeated_(repeated) {}

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_unsigned(std::uint64_t value) override { return add(value); }
  // "-0" arrives here too, and is not negative.
  bool number_integer(std::int64_t value) override {
    return value < 0 ? add(value) : add(std::uint64_t{0});
  }
  bool number_float(double value, const std::string& /*text*/) override { return add(value); }
  bool string(std::string& value) override { return add(std::move(value)); }
  bool binary(binary_t& /*value*/) override { return false; }

  bool start_array(std::size_t /*size*/) override { return open<Array>(); }
  bool end_array() override { return close(); }

  bool start_object(std::size_t /*size*/) override { return open<Object>(); }
  bool key(std::string& name) override {
    open_.back()->as<Object>()->push_back({std::move(name), {}});
    return true;
  }
  bool end_object() override {
    if (repeated_ == RepeatedNames::Merge) {
      merge_repeated_names(*open_.back()->as<Object>());
    }
    return close();
  }

  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::json::exception& /*error*/) override {
    return false;
  }

 private:
  Value& next_place() {
    if (open_.empty()) {
      return root_;
    }
    if (auto* array = open_.back()->as<Array>()) {
      return array->emplace_back();
    }
    return open_.back()->as<Object>()->back().value;
  }

  template <typename T>
  bool add(T content) {
    next_place().data.emplace<T>(std::move(content));
    return true;
  }

  template <typename Container>
  bool open() {
    Value& place = next_place();
    place.data.emplace<Container>();
    open_.push_back(&place);
    return open_.size() <= MAX_DEPTH;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Value& root_;
  RepeatedNames repeated_;
  std::vector<Value*> open_;  // outermost first; only the last one grows, so none of them moves
};

bool needs_escape(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
}

// Tests eight bytes at once. Subtracting from every byte sets a top bit that was clear before only
// if some byte was smaller than what is subtracted.
bool starts_with_plain_word(std::string_view text) {
  constexpr std::uint64_t EACH_BYTE = 0x0101010101010101;
  const auto has_byte_below = [](std::uint64_t word, std::uint64_t limit) {
    return ((word - EACH_BYTE * limit) & ~word & EACH_BYTE * 0x80) != 0;
  };
  std::uint64_t word = 0;
  if (text.size() < sizeof word) {
    return false;
  }
  std::memcpy(&word, text.data(), sizeof word);
  return !has_byte_below(word, 0x20) && !has_byte_below(word ^ EACH_BYTE * '"', 1) &&
         !has_byte_below(word ^ EACH_BYTE * '\\', 1);
}

std::size_t plain_prefix_length(std::string_view text) {
  std::string_view rest = text;
  while (starts_with_plain_word(rest)) {
    rest.remove_prefix(sizeof(std::uint64_t));
  }
  return std::ranges::find_if(rest, needs_escape) - text.begin();
}

void append_escape(std::string& out, char c) {
  constexpr std::string_view CHARACTERS = "\"\\\b\t\n\f\r";
  constexpr std::string_view LETTERS = "\"\\btnfr";
  out += '\\';
  if (const std::size_t at = CHARACTERS.find(c); at != std::string_view::npos) {
    out += LETTERS[at];
  } else {
    fmt::format_to(std::back_inserter(out), "u{:04x}", static_cast<unsigned>(c));
  }
}

// A visitor that appends what it visits.
struct Writer {
  std::string& out;

  void operator()(std::nullptr_t) const { out += "null"; }
  void operator()(bool value) const { out += value ? "true" : "false"; }
  void operator()(std::integral auto value) const { out += fmt::format_int(value).c_str(); }
  void operator()(const std::string& text) const { append_string(out, text); }

  void operator()(double value) const {
    const bool plain =
        value == 0 || (std::abs(value) >= PLAIN_FROM && std::abs(value) < PLAIN_BELOW);
    const auto format = plain ? std::chars_format::fixed : std::chars_format::scientific;
    std::array<char, 32> buffer{};
    const std::string_view text(buffer.data(),
                                std::to_chars(buffer.begin(), buffer.end(), value, format).ptr);
    if (plain) {
      out += text;
      // Without a fraction it would read back as an integer.
      out += contains(text, ".") ? "" : ".0";
      return;
    }
    const std::size_t exponent = text.find('e');
    out += text.substr(0, exponent);
    out += contains(text, "e-") ? "e-" : "e";
    out += text.substr(text.find_first_not_of("e+-0", exponent));
  }

  void operator()(const Array& array) const {
    out += '[';
    for (const Value& element : array) {
      if (&element != &array.front()) {
        out += ',';
      }
      std::visit(*this, element.data);
    }
    out += ']';
  }

  void operator()(const Object& object) const {
    out += '{';
    for (const Member& member : object) {
      if (&member != &object.front()) {
        out += ',';
      }
      append_string(out, member.name);
      out += ':';
      std::visit(*this, member.value.data);
    }
    out += '}';
  }
};

}  // namespace

const Value* Value::find(std::string_view name) const {
  const auto* object = as<Object>();
  if (object == nullptr) {
    return nullptr;
  }
  const auto member = std::ranges::find(*object, name, &Member::name);
  return member == object->end() ? nullptr : &member->value;
}

std::optional<Value> parse(std::string_view text, RepeatedNames repeated) {
  // Neither is JSON, but the library would skip the mark and take a NUL for the end of the text.
  if (text.starts_with(BYTE_ORDER_MARK) || text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  Value root;
  DocumentBuilder builder(root, repeated);
  if (!nlohmann::json::sax_parse(text, &builder)) {
    return std::nullopt;
  }
  return root;
}

std::string write(const Value& value) {
  std::string out;
  std::visit(Writer{out}, value.data);
  return out;
}

void append_string(std::string& out, std::string_view text) {
  out += '"';
  while (true) {
    const std::size_t plain = plain_prefix_length(text);
    out += text.substr(0, plain);
    if (plain == text.size()) {
      break;
    }
    append_escape(out, text[plain]);
    text.remove_prefix(plain + 1);
  }
  out += '"';
}

}  // namespace quillnest_client::json
