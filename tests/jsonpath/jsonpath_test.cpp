#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "jsonpath/compiler.h"
#include "jsonpath/evaluator.h"

namespace quillnest_client::jsonpath {
namespace {

using Case = std::pair<std::string, std::string>;

std::string repeated(std::string_view text, std::size_t times) {
  return fmt::format("{}", fmt::join(std::vector(times, text), ""));
}

// The selected values as JSON texts, sorted.
void expect_selections(std::string_view text, std::initializer_list<Case> cases) {
  const json::Value document = json::parse(text).value();
  for (const auto& [path, expected] : cases) {
    const auto query = compile(path);
    ASSERT_TRUE(query) << path;
    std::vector<std::string> values;
    for (const json::Value* node : select(*query, document)) {
      values.push_back(json::write(*node));
    }
    std::ranges::sort(values);
    EXPECT_EQ(fmt::format("{}", fmt::join(values, " ")), expected) << path;
  }
}

TEST(JsonPath, SelectorsPickMembersAndElements) {
  expect_selections(R"({"n":[0,1,2,3,4],"o":{"é":5,"a'\"":6,"in":{"é":7}}})",
                    {
                        {"$.o.é", "5"},
                        {R"($ ['o'] [ 'a\'"' , "\u00e9" ])", "5 6"},
                        {"$..é", "5 7"},
                        {"$.o.in.*", "7"},
                        {"$.n[0,-1,5,-6]", "0 4"},
                        {"$.n[1:-1]", "1 2 3"},
                        {"$.n[-9::2]", "0 2 4"},
                        {"$.n[9:0:-3]", "1 4"},
                        {"$.n[::0]", ""},
                        {"$.o[0]", ""},
                        {"$.n['0']", ""},
                    });
}

TEST(JsonPath, FiltersCompareByTypeAndValue) {
  expect_selections(R"([1,2.0,"2","b",null,false,9007199254740993])",
                    {
                        {"$[?@ == 2]", "2.0"},
                        {"$[?@ <= 2e0]", "1 2.0"},
                        {"$[?@ > '2']", R"("b")"},
                        {"$[?@ == 9007199254740992]", ""},
                        {"$[?@ >= null || @ == false]", "false null"},
                        {"$[?@ == 1 || @ == 2 && @ == 3]", "1"},
                        {"$[?!(@ != $[0])]", "1"},
                    });
  expect_selections(
      R"([{"id":1,"a":{"x":1,"y":[2]},"b":{"y":[2.0],"x":1}},{"id":2,"a":null},{"id":3}])",
      {
          {"$[?@.a == @.b].id", "1 3"},
          {"$[?@.a].id", "1 2"},
          {"$[?!@..x].id", "2 3"},
          {"$[?@.*[?@ == 1]].id", "1"},
      });
}

TEST(JsonPath, FunctionsMeasureAndMatch) {
  expect_selections(R"(["añb","ab\n","Ñ",[1,2,3],{"k":"v"},"[a-z]+"])",
                    {
                        {"$[?length(@) == 3]", R"("ab\n" "añb" [1,2,3])"},
                        {"$[?count(@[0,0,1]) == 3]", "[1,2,3]"},
                        {"$[?value(@.*) == 'v']", R"({"k":"v"})"},
                        {"$[?match(@, 'a..')]", R"("añb")"},
                        {R"($[?match(@, '\\p{Lu}')])", R"("Ñ")"},
                        {"$[?search(@, 'b$')]", R"("añb")"},
                        {"$[?match(@.k, $[-1])]", R"({"k":"v"})"},
                        {R"($[?search(@, '\\w') || search(@, '(?i)A') || search(@, '(')])", ""},
                    });
}

TEST(JsonPath, MalformedAndIllTypedPathsDoNotCompile) {
  for (const char* path : {"",
                           "a",
                           "@.a",
                           " $",
                           "$ ",
                           "$.",
                           "$..",
                           "$.1",
                           "$[]",
                           "$[01]",
                           "$[-0]",
                           "$[1,]",
                           "$[9007199254740992]",
                           R"($['\ud800'])",
                           R"($["\'"])",
                           "$.\xFF",
                           "$[?1]",
                           "$[?@.* == 1]",
                           "$[?!@ == 1]",
                           "$[?length(@)]",
                           "$[?length(@..a) > 0]",
                           "$[?count(1) > 0]",
                           "$[?match(@, 'a') == true]",
                           "$[?size(@) > 0]",
                           "$[?@ == [1]]"}) {
    EXPECT_FALSE(compile(path)) << path;
  }
}

TEST(JsonPath, DeepNestingIsInvalidAndLengthIsHarmless) {
  EXPECT_FALSE(compile("$[?" + repeated("(", 100'000) + "@" + repeated(")", 100'000) + "]"));
  EXPECT_FALSE(compile("$" + repeated("[?@", 100'000) + repeated("]", 100'000)));
  EXPECT_FALSE(compile("$[?" + repeated("length(", 100'000)));
  // The third reaches its one node in more ways than could ever be listed.
  expect_selections(repeated("[", 127) + "7" + repeated("]", 127),
                    {
                        {"$" + repeated("[0]", 100'000), ""},
                        {"$..[?" + repeated("@ == 0 || ", 10'000) + "@ == 7]", "7"},
                        {"$" + repeated("..*", 60) + "..[?@ == 7]", "7"},
                    });
}

TEST(JsonPath, AnAncestorsReplacementStandsAndIsNotSearchedAgain) {
  json::Value document = json::parse(R"({"a":{"a":1},"b":[{"a":2}]})").value();
  replace(compile("$..a").value(), document, json::parse(R"({"a":0})").value());
  EXPECT_EQ(json::write(document), R"({"a":{"a":0},"b":[{"a":{"a":0}}]})");
}

}  // namespace
}  // namespace quillnest_client::jsonpath
