#include "formats/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstring>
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

// What has grown by doubling can be half empty, and over millions of values that adds up. The spare
// room of a large buffer is never touched, and costs less than a copy would.
template <typename Buffer>
Buffer take_fitted(Buffer& grown) {
  constexpr std::size_t LARGE = 16 * 1024;
  if (grown.size() < LARGE) {
    grown.shrink_to_fit();
  }
  return std::move(grown);
}

// Recursive descent over the library's tokens. Its own parser is of no use with a stranger's text:
// on a fault it builds a message from the last token and the white space before it, in several
// copies and with eight bytes for each line feed.
class Reader {
 public:
  Reader(std::string_view text, std::size_t max_values, RepeatedNames repeated)
      : lexer_(Input(text.begin(), text.end())), values_left_(max_values), repeated_(repeated) {}

  tl::expected<Value, ParseError> document() {
    Value root;
    advance();
    if (read(root, 0) && token_ == Token::end_of_input) {
      return root;
    }
    return tl::unexpected(error_);
  }

 private:
  using Input = nlohmann::detail::iterator_input_adapter<std::string_view::iterator>;
  using Lexer = nlohmann::detail::lexer<nlohmann::json, Input>;
  using Token = Lexer::token_type;

  void advance() { token_ = lexer_.scan(); }

  bool take(Token expected) {
    const bool found = token_ == expected;
    if (found) {
      advance();
    }
    return found;
  }

  // `depth` is the number of arrays and objects around the value.
  bool read(Value& value, std::size_t depth) {
    if (token_ == Token::begin_array) {
      return count() && read_list(value.data.emplace<Array>(), Token::end_array, depth + 1);
    }
    if (token_ != Token::begin_object) {
      return read_scalar(value) && count() && take(token_);
    }
    Object& object = value.data.emplace<Object>();
    if (!count() || !read_list(object, Token::end_object, depth + 1)) {
      return false;
    }
    if (repeated_ == RepeatedNames::Merge) {
      merge_repeated_names(object);
    }
    return true;
  }

  bool read(Member& member, std::size_t depth) {
    if (token_ != Token::value_string) {
      return false;
    }
    member.name = take_fitted(lexer_.get_string());
    advance();
    return take(Token::name_separator) && read(member.value, depth);
  }

  // From the opening bracket through the closing one.
  template <typename Item>
  bool read_list(std::vector<Item>& list, Token closing, std::size_t depth) {
    if (depth > MAX_DEPTH) {
      return false;
    }
    advance();
    if (take(closing)) {
      return true;
    }
    std::vector<Item> items;
    do {
      Item item;
      if (!read(item, depth)) {
        return false;
      }
      items.push_back(std::move(item));
    } while (take(Token::value_separator));
    list = take_fitted(items);
    return take(closing);
  }

  bool read_scalar(Value& value) {
    switch (token_) {
      case Token::literal_null:
        return true;
      case Token::literal_true:
      case Token::literal_false:
        value.data = token_ == Token::literal_true;
        return true;
      case Token::value_unsigned:
        value.data = lexer_.get_number_unsigned();
        return true;
      case Token::value_integer: {
        // "-0" arrives here too, and is not negative.
        const std::int64_t number = lexer_.get_number_integer();
        value = number < 0 ? Value{number} : Value{std::uint64_t{0}};
        return true;
      }
      case Token::value_float:
        value.data = lexer_.get_number_float();
        return std::isfinite(lexer_.get_number_float());
      case Token::value_string:
        value.data = take_fitted(lexer_.get_string());
        return true;
      default:
        return false;
    }
  }

  bool count() {
    if (values_left_ == 0) {
      error_ = ParseError::TooManyValues;
      return false;
    }
    --values_left_;
    return true;
  }

  Lexer lexer_;
  Token token_ = Token::uninitialized;  // the next one to be read
  std::size_t values_left_;
  RepeatedNames repeated_;
  ParseError error_ = ParseError::NotJson;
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

// Stands in for the string where only its size is wanted.
struct ByteCount {
  std::size_t size = 0;

  void operator+=(char /*byte*/) { ++size; }
  void operator+=(std::string_view bytes) { size += bytes.size(); }
};

void append_escape(auto& out, char c) {
  constexpr std::string_view CHARACTERS = "\"\\\b\t\n\f\r";
  constexpr std::string_view LETTERS = "\"\\btnfr";
  out += '\\';
  if (const std::size_t at = CHARACTERS.find(c); at != std::string_view::npos) {
    out += LETTERS[at];
  } else {
    out += fmt::format("u{:04x}", static_cast<unsigned>(c));
  }
}

void append_quoted(auto& out, std::string_view text) {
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

// A visitor that appends what it visits.
template <typename Out>
struct Writer {
  Out& out;

  void operator()(std::nullptr_t) const { out += "null"; }
  void operator()(bool value) const { out += value ? "true" : "false"; }
  void operator()(std::integral auto value) const { out += fmt::format_int(value).c_str(); }
  void operator()(const std::string& text) const { append_quoted(out, text); }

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
      append_quoted(out, member.name);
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

tl::expected<Value, ParseError> parse_within(std::string_view text, std::size_t max_values,
                                             RepeatedNames repeated) {
  auto document = Reader(text, max_values, repeated).document();
  // Neither is JSON, but the library skips the mark and takes a NUL for the end of the text.
  if (text.starts_with(BYTE_ORDER_MARK) ||
      (document && text.find('\0') != std::string_view::npos)) {
    return tl::unexpected(ParseError::NotJson);
  }
  return document;
}

std::optional<Value> parse(std::string_view text, RepeatedNames repeated) {
  auto document = parse_within(text, MAX_VALUES, repeated);
  return document ? std::optional(std::move(*document)) : std::nullopt;
}

std::size_t count_values(const Value& value) {
  std::size_t count = 1;
  if (const auto* array = value.as<Array>()) {
    for (const Value& element : *array) {
      count += count_values(element);
    }
  } else if (const auto* object = value.as<Object>()) {
    for (const Member& member : *object) {
      count += count_values(member.value);
    }
  }
  return count;
}

std::string write(const Value& value, std::size_t expected_size) {
  std::string out;
  out.reserve(expected_size);
  std::visit(Writer<std::string>{out}, value.data);
  return out;
}

std::size_t written_size(const Value& value) {
  ByteCount out;
  std::visit(Writer<ByteCount>{out}, value.data);
  return out.size;
}

void append_string(std::string& out, std::string_view text) {
  append_quoted(out, text);
}

}  // namespace quillnest_client::json
