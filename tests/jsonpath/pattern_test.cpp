#include "jsonpath/pattern.h"

#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "support/repeat.h"

namespace quillnest_client::jsonpath {
namespace {

using namespace std::string_view_literals;
using test::repeat;

constexpr std::size_t MEMORY = 1024 * 1024;

TEST(Pattern, MatchesWholeTexts) {
  // Each row: a pattern, a text that matches, and one that does not.
  const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
      {"", "", "a"},
      {"ab|(c|)d+", "dd", "abd"},
      {"я{02}b{1,}c{0,1}", "яяbb", "яbb"},
      {".", "😀", "\r"},
      {R"(\.\n\{\\ ,-#)", ".\n{\\ ,-#", "x\n{\\ ,-#"},
      {"a\0\n"sv, "a\0\n"sv, "a"},
      {"[-а-я.^$]+", "-ю.^$", "a"},
      {R"([^\]a-]+)", "\nb", "-"},
      {R"(\p{Lu}[\P{L}x]+)", "Я1x", "Яy"},
      {R"(\p{Cn}+)", "\u0378\U0010FFFF", "\t"},
      {R"(\P{Cn}+)", "a\t", "\u0378"},
      {R"(\p{C}+)", "\u0378\t", "a"},
      {R"([^\P{C}\t]+)", "\u0378\n", "\t"},
  };
  for (const auto& [source, matching, other] : cases) {
    const Pattern pattern(source, MEMORY);
    EXPECT_TRUE(pattern.matches(matching)) << source;
    EXPECT_FALSE(pattern.matches(other)) << source;
  }
}

TEST(Pattern, AnchorsBindASearchToTheEndsOfTheText) {
  EXPECT_TRUE(Pattern("b", MEMORY).occurs_in("abc"));
  EXPECT_TRUE(Pattern("^a.c$", MEMORY).occurs_in("abc"));
  EXPECT_FALSE(Pattern("^b|b$", MEMORY).occurs_in("a\nb\n"));
}

TEST(Pattern, WhatIsInvalidOrTooBigMatchesNothingAndLogsNothing) {
  const std::string too_long = repeat("a?", MAX_PATTERN_BYTES);
  const std::string_view sources[] = {
      R"(\d)",  R"(\x61)", R"(\pL)", R"(\p{Latin})", "(?i)a",  "a*?",       "[[:alpha:]]",
      "a{",     "a{,2}",   "]",      "[]a]",         "[^]",    "[a-c-e]",   "[a",
      "a\\",    "(a",      "a)",     "[b-a]",        "a{2,1}", "a{0,1001}", R"(\p{L}{0,999})",
      too_long,
  };
  testing::internal::CaptureStderr();
  for (const std::string_view source : sources) {
    EXPECT_FALSE(Pattern(source, MEMORY).occurs_in("1 aa{,2} ]")) << source;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace quillnest_client::jsonpath
