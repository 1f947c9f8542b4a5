#include "http_proxy/header_rules.h"

#include <gtest/gtest.h>

namespace quillnest_client::http_proxy {
namespace {

using enum rule::RuleAction;

const std::string START = "GET / HTTP/1.1\r\n";

rule::Rule header(rule::RuleAction action, std::string from, std::string to,
                  bool on_upgrade = false) {
  return {rule::RuleType::HEADER,
          rule::RuleDataType::PLAIN,
          action,
          std::move(from),
          std::move(to),
          on_upgrade};
}

TEST(HeaderRules, EachRuleWorksOnWhatTheEarlierOnesLeft) {
  rule::Rule body_rule = header(DELETE, "Host", "");
  body_rule.type = rule::RuleType::BODY;
  const std::pair<rule::RuleList, std::string> cases[] = {
      {{body_rule}, "Host: a\r\nHOST:b\r\nHostname: c\r\n"},
      {{header(CREATE, "", "Host: d")}, "Host: a\r\nHOST:b\r\nHostname: c\r\nHost: d\r\n"},
      {{header(DELETE, "host", "")}, "Hostname: c\r\n"},
      {{header(UPDATE, "hOst", "7")}, "hOst: 7\r\nhOst: 7\r\nHostname: c\r\n"},
      {{header(UPDATE, "Absent", "7"), header(DELETE, "Host ", "")},
       "Host: a\r\nHOST:b\r\nHostname: c\r\n"},
      {{header(DELETE, "Host", ""), header(CREATE, "", "host:1"), header(UPDATE, "Host", "2")},
       "Hostname: c\r\nHost: 2\r\n"},
  };
  for (const auto& [rules, lines] : cases) {
    EXPECT_EQ(apply_header_rules(START + "Host: a\r\nHOST:b\r\nHostname: c\r\n\r\n", rules, false),
              START + lines + "\r\n");
  }
}

TEST(HeaderRules, BareLineFeedsDoNotHideAHeader) {
  const rule::RuleList rules = {header(DELETE, "A", ""), header(UPDATE, "B", "new"),
                                header(CREATE, "", "D: 4")};
  EXPECT_EQ(apply_header_rules("\r\n\r\nGET / HTTP/1.1\nA: 1\r\nB: 2\nC: \xFF\n\n", rules, false),
            "\r\n\r\nGET / HTTP/1.1\nB: new\r\nC: \xFF\nD: 4\r\n\n");
}

TEST(HeaderRules, AnUpgradeKeepsTheHeadersThatItNeeds) {
  const rule::RuleList rules = {header(DELETE, "Upgrade", ""), header(DELETE, "HOST", "", true),
                                header(CREATE, "", " Sec-WebSocket-Key : x", true),
                                header(CREATE, "", "X-Tag: 1", true)};
  testing::internal::CaptureStderr();
  EXPECT_EQ(apply_header_rules(START + "Host: a\r\nUpgrade: websocket\r\n\r\n", rules, true),
            START + "Host: a\r\nUpgrade: websocket\r\nX-Tag: 1\r\n\r\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "rule skipped for websocket upgrade: 'host' is a protected header\n"
            "rule skipped for websocket upgrade: 'sec-websocket-key' is a protected header\n");
}

TEST(HeaderRules, ALengthThatARuleDeletedComesBackAsTheLastHeader) {
  EXPECT_EQ(set_content_length("GET / HTTP/1.1\nA: 1\n\n", 4),
            "GET / HTTP/1.1\nA: 1\nContent-Length: 4\r\n\n");
}

}  // namespace
}  // namespace quillnest_client::http_proxy
