#include "http_proxy/body_rules.h"

#include <utility>

#include <gtest/gtest.h>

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

struct Case {
  Rule rule;
  std::string before;
  std::string after;
};

void expect_rewritten(std::initializer_list<Case> cases) {
  for (const auto& [rule, before, after] : cases) {
    EXPECT_EQ(apply_body_rules(before, {rule}), after) << rule.from << " -> " << rule.to;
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
    EXPECT_EQ(apply_body_rules(body, {rule}), body);
  }
}

TEST(BodyRules, EachRuleWorksOnWhatTheOneBeforeLeft) {
  EXPECT_EQ(apply_body_rules(R"({"x": 1})", {plain("x", "y"), json("$.y", "2"), plain(":2", ":3")}),
            R"({"y":3})");
  EXPECT_EQ(apply_body_rules("[1, 2]", {plain("]", ""), json("$[0]", "0"), plain("2", "3")}),
            "[1, 3");
}

}  // namespace
}  // namespace quillnest_client::http_proxy
