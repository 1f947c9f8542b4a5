#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Text is held as UTF-8 bytes. Every function here accepts any bytes, valid or not; a returned
// view points into the argument.
namespace quillnest_client {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

struct Utf8Char {
  char32_t code_point;  // REPLACEMENT_CHARACTER when not valid
  std::size_t length;   // bytes taken, at least one
  bool valid;
};

// Decodes the front of a non-empty text. An invalid sequence takes as many bytes as could still
// have begun a character, which is how the Unicode standard recommends to count them.
Utf8Char first_char(std::string_view text);

void append_utf8(std::string& text, char32_t code_point);

bool is_valid_utf8(std::string_view bytes);

// The bytes with U+FFFD in place of each invalid sequence.
std::string decode_lossy(std::string_view bytes);

// Remove characters that have the Unicode White_Space property.
std::string_view trim_start(std::string_view text);
std::string_view trim(std::string_view text);

// Full Unicode lower-casing, without regard to language or context.
std::string to_lower(std::string_view text);

// Only the letters A to Z have a case for these three.
std::string to_ascii_lower(std::string_view text);
bool equals_ignoring_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

constexpr bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// What follows `prefix`, if the text begins with it.
inline std::optional<std::string_view> after_prefix(std::string_view text,
                                                    std::string_view prefix) {
  if (!text.starts_with(prefix)) {
    return std::nullopt;
  }
  return text.substr(prefix.size());
}

// An optional "+", then one or more ASCII digits whose value fits, and nothing else.
template <std::unsigned_integral Number>
std::optional<Number> parse_decimal(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  Number value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

}  // namespace quillnest_client
