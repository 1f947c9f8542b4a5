#include "main/control_messages.h"

#include <gtest/gtest.h>

namespace quillnest_client {
namespace {

TEST(ControlMessages, OnlyTheBeginningOfARuleFrameMayFollowTheOptionsReply) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"OPTS.OKR", "R"},
      {" OPTS.OK\r\nRULE", "RULE"},
      {"OPTS.OKRULE.9.[\"\xD0", "RULE.9.[\"\xD0"},
      {"OPTS.OKRULE.9.[\" ", "RULE.9.[\" "},
      {"OPTS.OK\n", std::nullopt},
      {"OPTS.OKR ", std::nullopt},
      {"OPTS.OKERRR.no", std::nullopt},
      {"RULE.0.", std::nullopt},
  };
  for (const auto& [reply, rules] : cases) {
    EXPECT_EQ(rules_behind_options_reply(reply), rules) << reply;
  }
}

}  // namespace
}  // namespace quillnest_client
