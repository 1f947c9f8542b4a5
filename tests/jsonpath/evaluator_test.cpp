#include "jsonpath/evaluator.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <utility>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "jsonpath/compiler.h"
#include "support/repeat.h"

namespace quillnest_client::jsonpath {
namespace {

using test::repeat;

// Each case is a path and the values that it selects, sorted as texts.
void expect_selected(std::string_view text,
                     std::initializer_list<std::pair<std::string_view, std::string_view>> cases) {
  const json::Value document = json::parse(text).value();
  for (const auto& [path, expected] : cases) {
    const auto query = compile(path);
    ASSERT_TRUE(query) << path;
    std::vector<std::string> values;
    for (const json::Value* node : select(*query, document)) {
      values.push_back(json::write(*node));
    }
    std::ranges::sort(values);
    EXPECT_EQ(fmt::to_string(fmt::join(values, " ")), expected) << path;
  }
}

std::size_t count_selected(std::string_view path, std::string_view text) {
  return select(compile(path).value(), json::parse(text).value()).size();
}

TEST(PathEvaluator, NamesWildcardsAndDescendants) {
  expect_selected(R"({"id":1,"имя":2,"'\"\\\n😀":3,"0":4,"in":[{"id":5},[{"id":6}]]})",
                  {
                      {"$['id','имя','id','none']", "1 2"},
                      {"$.имя", "2"},
                      {R"($['\'"\\\n\uD83D\ude00'])", "3"},
                      {R"($["'\"\\\u000a😀"])", "3"},
                      {"$[0,:]", ""},
                      {"$.in['0']", ""},
                      {"$.id.*", ""},
                      {"$.in.*.id", "5"},
                      {"$..id", "1 5 6"},
                      {"$..*..id", "5 6"},
                      {"$..[0].*", "5 6"},
                  });
}

TEST(PathEvaluator, IndicesAndSlices) {
  expect_selected("[0,1,2,3,4,5]", {
                                       {"$[1,-1,6,-7]", "1 5"},
                                       {"$[1:3]", "1 2"},
                                       {"$[-2:]", "4 5"},
                                       {"$[1::2]", "1 3 5"},
                                       {"$[-9:9:4]", "0 4"},
                                       {"$[::-2]", "1 3 5"},
                                       {"$[9:-9:-5]", "0 5"},
                                       {"$[-2:1:-1]", "2 3 4"},
                                       {"$[3:1,1:3:-1,::0,-9::-1]", ""},
                                   });
}

TEST(PathEvaluator, Comparisons) {
  // Each row: two members of an object, and the operators that hold between them.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"("l":2,"r":2.0)", "== <= >="},
      {R"("l":-1,"r":18446744073709551615)", "!= < <="},
      {R"("l":9007199254740993,"r":9007199254740992.0)", "!= > >="},
      {R"("l":"\uFFFD","r":"😀")", "!= < <="},
      {R"("l":"я","r":"z")", "!= > >="},
      {R"("l":"2","r":2)", "!="},
      {R"("l":false,"r":true)", "!="},
      {R"("l":null,"r":null)", "== <= >="},
      {R"("l":null)", "!="},
      {"", "== <= >="},
      {R"("l":[1,2],"r":[2,1])", "!="},
      {R"("l":[],"r":{})", "!="},
      {R"("l":{"a":[1],"b":true},"r":{"b":true,"a":[1.0]})", "== <= >="},
      {R"("l":{"a":1,"b":2},"r":{"a":1,"c":2})", "!="},
      {R"("l":{"a":1,"b":2},"r":{"b":1,"a":2})", "!="},
  };
  for (const auto& [members, expected] : cases) {
    std::vector<std::string_view> holding;
    for (const std::string_view op : {"==", "!=", "<", "<=", ">", ">="}) {
      if (count_selected(fmt::format("$[?@.l {} @.r]", op), fmt::format("[{{{}}}]", members)) > 0) {
        holding.push_back(op);
      }
    }
    EXPECT_EQ(fmt::to_string(fmt::join(holding, " ")), expected) << members;
  }
}

TEST(PathEvaluator, FiltersCombineTests) {
  expect_selected(R"([{"n":1,"a":null},{"n":2,"b":[3]},{"n":3,"a":0,"b":[1]}])",
                  {
                      {"$[?@.a].n", "1 3"},
                      {"$[?!@.a].n", "2"},
                      {"$[?@.a == null].n", "1"},
                      {"$[?@.n == 1 || @.b && @.n > 2].n", "1 3"},
                      {"$[?(@.n == 1 || @.b) && @.n > 2].n", "3"},
                      {"$[?!(!@.a || !@.b)].n", "3"},
                      {"$[?$[2].b[0] < @.n && !$[3]].n", "2 3"},
                      {"$[?@.b[?@ == $[0].n]].n", "3"},
                      {"$[2][?@ <= 0.3e1]", "0 3"},
                  });
}

TEST(PathEvaluator, Functions) {
  expect_selected(R"(["я😀","я.",[7,[8]],{"k":7},2])",
                  {
                      {"$[?length(@) == 2]", R"("я." "я😀" [7,[8]])"},
                      {"$[?length(@) == 1]", R"({"k":7})"},
                      {"$[?length(@) == @.none]", "2"},
                      {"$[?count(@..*) == 3]", "[7,[8]]"},
                      {"$[?count(@['k',*,'k']) == 3]", R"({"k":7})"},
                      {"$[?value(@.*) == 7]", R"({"k":7})"},
                      {"$[?value(@[0,0]) == 7]", ""},
                      {"$[?match(@, '.')]", ""},
                      {"$[?search(@, '😀')]", R"("я😀")"},
                      {"$[?match(@, $[1])]", R"("я." "я😀")"},
                      {"$[?match('я!', @)]", R"("я.")"},
                      {"$[?search(@, 2) || search(@, '(')]", ""},
                  });
}

TEST(PathEvaluator, ReplacesTheOutermostOfWhatTheUnchangedDocumentOffers) {
  const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
      {"$", "[1]", "[1]"},
      {"$..k", R"({"k":{"k":{"k":1}},"m":[{"k":2}]})", R"({"k":{"k":0},"m":[{"k":{"k":0}}]})"},
      {"$[?@ == $[0]]", "[1,2,1]", R"([{"k":0},2,{"k":0}])"},
  };
  for (const auto& [path, before, after] : cases) {
    json::Value document = json::parse(before).value();
    for (json::Value* place : set_to_null(compile(path).value(), document)) {
      *place = json::parse(R"({"k":0})").value();
    }
    EXPECT_EQ(json::write(document), after) << path;
  }
}

TEST(PathEvaluator, LongAndDeepPathsFitTheStack) {
  const std::string deep = repeat("[", json::MAX_DEPTH) + repeat("]", json::MAX_DEPTH);
  EXPECT_EQ(count_selected(fmt::format("${}", repeat("[0]", 200'000)), deep), 0);
  EXPECT_EQ(count_selected(fmt::format("$[?{}@]", repeat("$&&", 200'000)), deep), 1);
  EXPECT_EQ(count_selected(fmt::format("$[?{}@]", repeat("!@||", 200'000)), deep), 1);

  // Each filter starts again at the root, from the bottom of the document.
  const std::string down = fmt::format("${}[?", repeat("[0]", json::MAX_DEPTH - 2));
  const std::string path = repeat(down, MAX_ROOT_NESTING) + '@' + repeat("]", MAX_ROOT_NESTING);
  EXPECT_EQ(count_selected(path, deep), 1);
}

// In the next two tests, an evaluator that repeats its work would not come to an end.
TEST(PathEvaluator, ANodeReachedInCountlessWaysIsSelectedOnce) {
  const std::string deep = repeat("[", 101) + repeat("]", 101);
  EXPECT_EQ(count_selected(fmt::format("${}", repeat("..*", 50)), deep), 51);
  EXPECT_EQ(count_selected(fmt::format("$[?@{}]", repeat("[0,0]", 64)), deep), 1);
  EXPECT_EQ(count_selected(fmt::format("${}{}", repeat("..[?@", 20), repeat("]", 20)), deep), 81);
}

TEST(PathEvaluator, WhatEveryNodeIsComparedWithIsWorkedOutOnce) {
  constexpr std::size_t SIZE = 200'000;
  std::string forwards;
  std::string backwards;
  for (std::size_t i = 1; i <= SIZE; ++i) {
    forwards += fmt::format(R"("{}":0,)", i);
    backwards += fmt::format(R"("{}":0,)", SIZE + 1 - i);
  }
  const std::string text =
      fmt::format(R"({{"a":{{{}"z":1}},"b":{{{}"z":1}},"text":"{}","list":[{}1]}})", forwards,
                  backwards, repeat("long ", SIZE), repeat("1,", SIZE - 1));
  EXPECT_EQ(count_selected("$.list[?@ == $.a.z && $.a == $.b && @ < length($.text) && "
                           "!search($.text, '[xy]')]",
                           text),
            SIZE);
}

}  // namespace
}  // namespace quillnest_client::jsonpath
