#include "http_proxy/body_rules.h"

#include <utility>

#include <gtest/gtest.h>

#include "support/repeat.h"

namespace quillnest_client::http_proxy {
namespace {

using rule::Rule;
using rule::RuleAction;
using rule::RuleDataType;
using rule::RuleType;

Rule plain(std::string from, std::string to, RuleAction action = RuleAction::UPDATE) {
  return {RuleType::BODY, RuleDataType::PLAIN, action, std::move(from), std::move(to)};
}

Rule json(std::string path, std::string to, RuleAction action = RuleAction::UPDATE) {
  return {RuleType::BODY, RuleDataType::JSON, action, std::move(path), std::move(to)};
}

// The new body, or else the failure.
std::string rewritten(std::string body, const rule::RuleList& rules,
                      const BodyLimits& limits = {}) {
  const auto result = apply_body_rules(std::move(body), prepare_body_rules(rules), limits);
  return result ? *result : result.error().message;
}

struct Case {
  Rule rule;
  std::string before;
  std::string after;
};

void expect_rewritten(std::initializer_list<Case> cases) {
  for (const auto& [rule, before, after] : cases) {
    EXPECT_EQ(rewritten(before, {rule}), after) << rule.from << " -> " << rule.to;
  }
}

TEST(BodyRules, PlainRulesReplaceEveryOccurrenceOnceWhateverTheAction) {
  expect_rewritten({
      {plain("cat", "dog"), "catcat, a cat!", "dogdog, a dog!"},
      {plain("aa", "b", RuleAction::CREATE), "aaa", "ba"},
      {plain("a", "aa", RuleAction::DELETE), "aa", "aaaa"},
      {plain("ab", ""), "aabb", "ab"},
      {plain("", "-"), "aя😀", "-a-я-😀-"},
      {plain("", "-"), "", "-"},
  });
}

TEST(BodyRules, TheReplacementIsJsonIfItReadsAndOtherwiseAString) {
  expect_rewritten({
      {json("$[0]", " 42 "), "[0]", "[42]"},
      {json("$[0]", R"({"k": true})", RuleAction::CREATE), "[0]", R"([{"k":true}])"},
      {json("$[0]", R"("two")"), "[0]", R"(["two"])"},
      {json("$[0]", R"( say "two")"), "[0]", R"([" say \"two\""])"},
      {json("$[0]", ""), "[0]", R"([""])"},
  });
}

TEST(BodyRules, JsonRulesNeitherAddNorRemoveButAlwaysCompact) {
  expect_rewritten({
      {json("$..a", "7", RuleAction::DELETE), R"({"z":[{"a":1}],"a":2})",
       R"({"z":[{"a":null}],"a":null})"},
      {json("$[0]", "", RuleAction::DELETE), "[1, 19.99]", "[null,19.99]"},
      {json("$.c", "3", RuleAction::CREATE), "{\"a\": 1,\n \"a\": 2}\n", R"({"a":2})"},
      {json("$", "3"), " [ 1 ] ", "[1]"},
  });
}

TEST(BodyRules, ASkippedRuleLeavesTheBytes) {
  Rule header = plain("a", "b");
  header.type = RuleType::HEADER;
  const std::pair<Rule, std::string> cases[] = {
      {header, "a"},           {plain("a", "b"), "a\xFF"},  {json("$[0]", "2"), "[ 1 ] and more"},
      {json("$[0]", "2"), ""}, {json("$[0", "2"), "[ 1 ]"},
  };
  for (const auto& [rule, body] : cases) {
    EXPECT_EQ(rewritten(body, {rule}), body);
  }
}

TEST(BodyRules, EachRuleWorksOnWhatTheOneBeforeLeft) {
  EXPECT_EQ(rewritten(R"({"x": 1})", {plain("x", "y"), json("$.y", "2"), plain(":2", ":3")}),
            R"({"y":3})");
  EXPECT_EQ(rewritten("[1, 2]", {plain("]", ""), json("$[0]", "0"), plain("2", "3")}), "[1, 3");
}

TEST(BodyRules, ABodyMayGrowToTheLimitAndNoFurther) {
  const Case cases[] = {
      {plain("a", "xyz"), "a-a", "xyz-xyz"},
      {plain("", "--"), "aя", "--a--я--"},
      {json("$[:2]", "\"\n"), R"([ "long before" , 1, 2 ])", R"(["\"\n","\"\n",2])"},
      {json("$.*", "1"), R"({"\u0001":null})", R"({"\u0001":1})"},
      {json("$.none", "1"), "[1e9]", "[1000000000.0]"},
  };
  for (const auto& [rule, before, after] : cases) {
    EXPECT_EQ(rewritten(before, {rule}, {.bytes = after.size()}), after);
    EXPECT_EQ(rewritten(before, {rule}, {.bytes = after.size() - 1}),
              fmt::format("тело запроса не уместилось в {} байт", after.size() - 1));
  }
}

TEST(BodyRules, JsonValuesAreCountedAsReadAndAsProduced) {
  const std::string refusal = "тело запроса не уместилось в 5 значений JSON";
  const Case cases[] = {
      {json("$[0]", "0"), R"([{"a":1,"b":[]}, 2])", "[0,2]"},
      {json("$[0]", "0"), R"([{"a":1,"b":[]}, 2, 3])", refusal},
      {json("$[0]", "0"), "[1,2,3,4,5 and no more JSON", refusal},
      {json("$[0]", "0"), "[1,2,3,4,no more JSON,5]", "[1,2,3,4,no more JSON,5]"},
      {json("$.*", "[0]"), "[[1,2],3]", "[[0],[0]]"},
      {json("$[:2]", R"({"a":0})"), "[1,2,3]", refusal},
  };
  for (const auto& [rule, before, after] : cases) {
    EXPECT_EQ(rewritten(before, {rule}, {.json_values = 5}), after) << before;
  }
}

TEST(BodyRules, AReplacementOfTooManyValuesFailsOnlyWhereItIsNeeded) {
  const BodyRules rules =
      prepare_body_rules({json("$.a", "[" + test::repeat("0,", json::MAX_VALUES) + "0]")});
  EXPECT_EQ(apply_body_rules("[ 1 ]", rules).value(), "[1]");
  EXPECT_FALSE(apply_body_rules(R"({"a":1})", rules));
}

}  // namespace
}  // namespace quillnest_client::http_proxy
