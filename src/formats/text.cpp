#include "formats/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include <utf8proc.h>

namespace quillnest_client {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_ascii_word(std::string_view bytes) {
  std::uint64_t word = 0;
  if (bytes.size() < sizeof word) {
    return false;
  }
  std::memcpy(&word, bytes.data(), sizeof word);
  return (word & 0x8080808080808080) == 0;
}

std::size_t valid_prefix_length(std::string_view bytes) {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    if (starts_with_ascii_word(rest)) {
      rest.remove_prefix(sizeof(std::uint64_t));
    } else if (const Utf8Char next = first_char(rest); next.valid) {
      rest.remove_prefix(next.length);
    } else {
      break;
    }
  }
  return bytes.size() - rest.size();
}

}  // namespace

Utf8Char first_char(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  if (lead < 0xC2 || lead > 0xF4) {
    return {REPLACEMENT_CHARACTER, 1, false};
  }
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
  unsigned lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  char32_t code_point = lead & (0x7FU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned next = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    if (next < lowest || next > highest) {
      return {REPLACEMENT_CHARACTER, i, false};
    }
    code_point = code_point << 6 | (next & 0x3F);
    lowest = 0x80;
    highest = 0xBF;
  }
  return {code_point, length, true};
}

void append_utf8(std::string& text, char32_t code_point) {
  std::array<utf8proc_uint8_t, 4> bytes{};
  const auto length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code_point), bytes.data());
  text.append(bytes.begin(), bytes.begin() + length);
}

bool is_valid_utf8(std::string_view bytes) {
  return valid_prefix_length(bytes) == bytes.size();
}

std::string decode_lossy(std::string_view bytes) {
  std::string text;
  while (true) {
    const std::size_t valid = valid_prefix_length(bytes);
    text.append(bytes.substr(0, valid));
    bytes.remove_prefix(valid);
    if (bytes.empty()) {
      return text;
    }
    append_utf8(text, REPLACEMENT_CHARACTER);
    bytes.remove_prefix(first_char(bytes).length);
  }
}

std::string_view trim_start(std::string_view text) {
  while (!text.empty()) {
    const Utf8Char next = first_char(text);
    if (!is_white_space(next.code_point)) {
      break;
    }
    text.remove_prefix(next.length);
  }
  return text;
}

std::string_view trim(std::string_view text) {
  text = trim_start(text);
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char next = first_char(text.substr(at));
    at += next.length;
    if (!is_white_space(next.code_point)) {
      end = at;
    }
  }
  return text.substr(0, end);
}

std::string to_lower(std::string_view text) {
  std::string lower;
  while (!text.empty()) {
    const Utf8Char next = first_char(text);
    text.remove_prefix(next.length);
    // utf8proc maps one character to one; this is the only capital that becomes two.
    if (next.code_point == U'\u0130') {
      lower += "i\u0307";
    } else {
      append_utf8(lower, utf8proc_tolower(static_cast<utf8proc_int32_t>(next.code_point)));
    }
  }
  return lower;
}

std::string to_ascii_lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), ascii_lower);
  return lower;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace quillnest_client
