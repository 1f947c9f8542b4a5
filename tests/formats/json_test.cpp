#include "formats/json.h"

#include <utility>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quillnest_client::json {
namespace {

using namespace std::string_view_literals;

std::string rewritten(std::string_view text, RepeatedNames repeated = RepeatedNames::Merge) {
  const auto value = parse(text, repeated);
  return value ? write(*value) : "does not read";
}

TEST(Json, IsWrittenCompactlyInTheOrderRead) {
  EXPECT_EQ(rewritten(" {\"z\" : [ 1, true,false ,null, [ ] ],\r\n\t\"a\": { }, \"\": \"\"}\n"),
            R"({"z":[1,true,false,null,[]],"a":{},"":""})");
}

TEST(Json, OnlyOneWellFormedValueReads) {
  const std::string_view texts[] = {
      "",
      "1 2",
      "[1,]",
      "{\"a\":1",
      "01",
      "NaN",
      "1e309",
      "[-1e309]",
      "1 // comment",
      "\"\n\"",
      "\"\xFF\"",
      "\"\\ud800\"",
      "{}\0 hidden"sv,
      "\xEF\xBB\xBF{}",
      "\"\xED\xA0\x80\"",
      "[1 2]",
      "[,1]",
      "[1}",
      "{1:2}",
      "{\"a\" 1}",
      "{\"a\":}",
      "{\"a\":1,}",
      "]",
  };
  for (const std::string_view text : texts) {
    EXPECT_FALSE(parse(text)) << text;
  }
}

TEST(Json, NestingIsLimited) {
  const auto nested = [](std::size_t arrays, const char* core) {
    return std::string(arrays, '[') + core + std::string(arrays, ']');
  };
  EXPECT_TRUE(parse(nested(127, "1")));
  EXPECT_TRUE(parse(nested(126, "{},[]")));
  EXPECT_FALSE(parse(nested(127, "{}")));
  EXPECT_FALSE(parse(nested(128, "")));
  EXPECT_FALSE(parse(nested(1'000'000, "")));
}

TEST(Json, NumbersKeepTheirValueAndTheirKind) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "1.8446744073709552e19"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"-9223372036854775809", "-9.223372036854776e18"},
      {"-0", "0"},
      {"-0.0", "-0.0"},
      {"19.990", "19.99"},
      {"1E5", "100000.0"},
      {"1e+100", "1e100"},
      {"-0.000012345678901234568", "-0.000012345678901234568"},
      {"-0.00000015", "-1.5e-7"},
      {"5e-324", "5e-324"},
      {"1e-999", "0.0"},
      {"1.7976931348623157e308", "1.7976931348623157e308"},
  };
  for (const auto& [text, written] : cases) {
    EXPECT_EQ(rewritten(text), written);
    EXPECT_EQ(parse(text)->data.index(), parse(written)->data.index()) << text;
  }
}

TEST(Json, StringsGetOnlyTheRequiredEscapesWhereverTheCharacterStands) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\"", "\\\""},      {"\\", "\\\\"},      {"\b\t\n\f\r", R"(\b\t\n\f\r)"},
      {"\0"sv, "\\u0000"}, {"\x1F", "\\u001f"}, {" /\x7Fя\u2028😀", " /\x7Fя\u2028😀"},
  };
  for (const auto& [characters, escaped] : cases) {
    for (std::size_t before = 0; before <= 20; ++before) {
      const auto padded = [&](std::string_view middle) {
        return std::string(before, 'x').append(middle).append(20 - before, 'x');
      };
      std::string out = "[";
      append_string(out, padded(characters));
      EXPECT_EQ(out, "[\"" + padded(escaped) + '"');
    }
  }
  EXPECT_EQ(rewritten(R"("\/\u044F\ud83d\ude00\u0000")"), R"("/я😀\u0000")");
}

TEST(Json, ARepeatedNameHasTheFirstPlaceAndTheLastValue) {
  const std::string_view text = R"({"b":1,"a":2,"b":3,"c":{"x":4,"x":5},"b":[6],"a":7})";
  EXPECT_EQ(rewritten(text), R"({"b":[6],"a":7,"c":{"x":5}})");
  EXPECT_EQ(rewritten(text, RepeatedNames::Keep), text);
}

TEST(Json, RepeatedNamesAreFoundInAHugeObject) {
  const auto members = [](int value) {
    std::string text;
    for (int i = 300'000; i > 0; --i) {
      text += fmt::format(R"("member {}":{},)", i, value);
    }
    return text;
  };
  const std::string twice = fmt::format(R"({{{}{}"end":0}})", members(1), members(2));
  const std::string once = fmt::format(R"({{{}"end":0}})", members(2));
  EXPECT_TRUE(rewritten(twice) == once);
}

TEST(Json, FindGivesTheFirstMemberOfThatName) {
  const auto object = parse(R"({"a":1,"b":2,"b":3})", RepeatedNames::Keep);
  EXPECT_EQ(write(*object->find("b")), "2");
  EXPECT_EQ(object->find("c"), nullptr);
  EXPECT_EQ(object->find("a")->find("a"), nullptr);
}

}  // namespace
}  // namespace quillnest_client::json
