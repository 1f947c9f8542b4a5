#include "formats/text.h"

#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

namespace quillnest_client {
namespace {

TEST(Text, EachInvalidSequenceBecomesOneReplacementCharacter) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain ASCII, longer than a word, и не только 😀",
       "plain ASCII, longer than a word, и не только 😀"},
      {"12345678\xFF-2345678", "12345678�-2345678"},
      {"cut \xF0\x9F\x98", "cut �"},
      {"\xE2\x82z", "�z"},
      {"overlong \xC0\xAF \xE0\x80\xAF \xF0\x8F\xBF\xBF", "overlong �� ��� ����"},
      {"surrogate \xED\xA0\x80", "surrogate ���"},
      {"too high \xF4\x90\x80\x80", "too high ����"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(decode_lossy(bytes), text);
    EXPECT_EQ(is_valid_utf8(bytes), bytes == text) << text;
  }
}

TEST(Text, TrimmingRemovesUnicodeWhiteSpaceAtTheEndsOnly) {
  EXPECT_EQ(trim("\u00A0\t\u3000a \n b\r\n\u0085\u2028"), "a \n b");
  EXPECT_EQ(trim(" \v\f"), "");
  EXPECT_EQ(trim("\u200Bх\xA0"), "\u200Bх\xA0");
}

TEST(Text, LowerCasingFollowsTheFullMapping) {
  EXPECT_EQ(to_lower("ОШИБКА Ё \u212AEY \u0130"), "ошибка ё key i\u0307");
}

TEST(Text, DecimalsAreDigitsWithAnOptionalPlus) {
  for (const char* text : {"65535", "+65535", "00000000000000000000000065535"}) {
    EXPECT_EQ(parse_decimal<std::uint16_t>(text), 65535) << text;
  }
  for (const char* text : {"", "+", "++1", "-0", "+-1", " 1", "1 ", "1a", "0x1", "65536"}) {
    EXPECT_EQ(parse_decimal<std::uint16_t>(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace quillnest_client
