#include "rule/rule.h"

#include <gtest/gtest.h>

#include "formats/json.h"
#include "rule/rule_frame.h"
#include "support/repeat.h"

namespace quillnest_client::rule {
namespace {

using Kind = RuleFrame::Kind;

TEST(Rule, ReadsFromAnObjectOrAnArray) {
  Rule expected{RuleType::BODY, RuleDataType::JSON, RuleAction::UPDATE, "$.a", "é"};
  for (const char* text : {
           R"({"to":"é","from":"$.a","action":"UPDATE","dataType":"JSON","type":"BODY"})",
           R"( {"type":{"BODY":null},"dataType":"\u004aSON","action":"UPDATE","x":[1],"x":null,
                "from":"$.a","to":"\u00e9","applyToWebsocketUpgrade":false} )",
           R"(["BODY","JSON","UPDATE","$.a","é"])",
       }) {
    EXPECT_EQ(rule_from_json(text), expected) << text;
  }
  expected = {RuleType::HEADER, RuleDataType::PLAIN, RuleAction::DELETE, "", "", true};
  EXPECT_EQ(rule_from_json(R"(["HEADER","PLAIN","DELETE","","",true])"), expected);
}

TEST(Rule, AnythingElseIsRejected) {
  for (const char* text : {
           R"({"type":"BODY","dataType":"JSON","action":"CREATE","from":""})",
           R"({"type":"BODY","type":"BODY","dataType":"JSON","action":"CREATE","from":"","to":""})",
           R"(["body","JSON","CREATE","",""])",
           R"([{"BODY":1},"JSON","CREATE","",""])",
           R"([{"BODY":null,"BODY":null},"JSON","CREATE","",""])",
           R"(["BODY","JSON","CREATE",null,""])",
           R"(["BODY","JSON","CREATE",""])",
           R"(["BODY","JSON","CREATE","","",null])",
           R"(["BODY","JSON","CREATE","","",true,true])",
           R"(["BODY","JSON","CREATE","",""] x)",
           R"("BODY")",
       }) {
    EXPECT_EQ(rule_from_json(text), std::nullopt) << text;
  }
}

TEST(Rule, TooManyValuesMakeItInvalidEvenInAMemberThatIsSkipped) {
  const auto rule_of = [](std::size_t values) {
    return R"({"type":"BODY","dataType":"JSON","action":"CREATE","from":"","to":"","x":[0)" +
           test::repeat(",0", values - 8) + "]}";
  };
  EXPECT_TRUE(rule_from_json(rule_of(json::MAX_VALUES)));
  EXPECT_FALSE(rule_from_json(rule_of(json::MAX_VALUES + 1)));
}

TEST(RuleFrame, AFrameIsIncompleteUntilItsLastByte) {
  const std::pair<std::string, Kind> cases[] = {
      {R"(RULE.30.["BODY","JSON","CREATE","",""])", Kind::Parsed},
      {"RULE.0.", Kind::End},
      {"RULE.+00.", Kind::End},
  };
  for (const auto& [bytes, kind] : cases) {
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      EXPECT_EQ(try_parse_rule_frame(bytes.substr(0, size)).value().kind, Kind::Incomplete);
    }
    const RuleFrame frame = try_parse_rule_frame(bytes + "RULE.").value();
    EXPECT_EQ(frame.kind, kind);
    EXPECT_EQ(frame.used, bytes.size());
  }
}

TEST(RuleFrame, EachFaultHasItsMessage) {
  const std::string too_large = "правила не уместились в 16777216 байт";
  const std::pair<std::string, std::string> cases[] = {
      {"ERRR.Токен не валиден", "Неожиданный кадр вместо RULE: ERRR.Токен "},
      {"ERRR.Ошибка", "Неожиданный кадр вместо RULE: ERRR.Ошибк�"},
      {"RULE.\xFF.", "неверный размер RULE"},
      {"RULE..", "размер RULE не число"},
      {"RULE.-1.", "размер RULE не число"},
      {"RULE.18446744073709551616.", "размер RULE не число"},
      {"RULE.18446744073709551615.", too_large},
      {"RULE." + std::string(MAX_RULE_BYTES, '0'), too_large},
      {"RULE.1.x", "невалидный JSON правила"},
  };
  for (const auto& [bytes, message] : cases) {
    const auto frame = try_parse_rule_frame(bytes);
    ASSERT_FALSE(frame) << message;
    EXPECT_EQ(frame.error().message, message);
  }
  EXPECT_TRUE(try_parse_rule_frame("RULE.3.", MAX_RULE_BYTES - 10));
  EXPECT_FALSE(try_parse_rule_frame("RULE.4.", MAX_RULE_BYTES - 10));
}

}  // namespace
}  // namespace quillnest_client::rule
