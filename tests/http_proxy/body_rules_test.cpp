#include "http_proxy/body_rules.h"

#include <gtest/gtest.h>

namespace quillnest_client::http_proxy {
namespace {

using enum rule::RuleAction;
using enum rule::RuleDataType;
using enum rule::RuleType;

struct Case {
  rule::RuleList rules;
  std::string body;
  std::string expected;
};

void check(std::initializer_list<Case> cases) {
  for (const auto& [rules, body, expected] : cases) {
    EXPECT_EQ(apply_body_rules(body, rules), expected) << body;
  }
}

TEST(BodyRules, PlainRulesReplaceEveryOccurrenceOnce) {
  check({
      {{{BODY, PLAIN, UPDATE, "aa", "b"}}, "aaa aa", "ba b"},
      {{{BODY, PLAIN, DELETE, "a", "aa"}}, "aa", "aaaa"},
      {{{BODY, PLAIN, CREATE, "", "-"}}, "aя", "-a-я-"},
      {{{BODY, PLAIN, UPDATE, "a", "b"}}, "a\xFF", "a\xFF"},
      {{{HEADER, PLAIN, UPDATE, "a", "b"}}, "a", "a"},
  });
}

TEST(BodyRules, JsonRulesReplaceNodesAndNeverAddOrRemoveOne) {
  const std::string body = R"({"b": [1, 19.99], "a": 1})";
  check({
      {{{BODY, JSON, UPDATE, "$.a", R"( {"k": 2} )"}}, body, R"({"b":[1,19.99],"a":{"k":2}})"},
      {{{BODY, JSON, CREATE, "$.a", R"(say "hi")"}}, body, R"({"b":[1,19.99],"a":"say \"hi\""})"},
      {{{BODY, JSON, DELETE, "$.b[0]", "7"}}, body, R"({"b":[null,19.99],"a":1})"},
      {{{BODY, JSON, CREATE, "$.c", "3"}}, body, R"({"b":[1,19.99],"a":1})"},
      {{{BODY, JSON, DELETE, "$", ""}}, body, R"({"b":[1,19.99],"a":1})"},
  });
}

TEST(BodyRules, ARuleThatCannotApplyLeavesTheBodyToTheNext) {
  const rule::Rule plain{BODY, PLAIN, UPDATE, "x", "1"};
  const rule::Rule json{BODY, JSON, UPDATE, "$[1]", "2"};
  check({
      {{plain, json}, "[x, 0]", "[1,2]"},
      {{json, plain}, "[x, 0]", "[1, 0]"},
      {{{BODY, JSON, UPDATE, "$[", "2"}}, "[1, 0]", "[1, 0]"},
  });
}

}  // namespace
}  // namespace quillnest_client::http_proxy
