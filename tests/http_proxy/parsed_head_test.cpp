#include "http_proxy/parsed_head.h"

#include <gtest/gtest.h>

namespace quillnest_client::http_proxy {
namespace {

std::optional<ParsedHead> parse(const std::string& header_lines) {
  return parse_headers("GET / HTTP/1.1\r\n" + header_lines + "\r\n\r\n");
}

TEST(ParsedHead, TheLastReadableContentLengthDecides) {
  const std::pair<std::string, std::uint64_t> cases[] = {
      {"Content-Length: \u00A0+042 ", 42},
      {"content-length: 5\r\nCONTENT-LENGTH: 7", 7},
      {"Content-Length: 5\r\nContent-Length: \xFF", 5},
      {"Content-Length: 5\r\nContent-Length: 4 2", 0},
      {"Content-Length: 18446744073709551616", 0},
      {"X-Content-Length: 5", 0},
  };
  for (const auto& [lines, length] : cases) {
    EXPECT_EQ(parse(lines).value().content_length, length) << lines;
  }
}

TEST(ParsedHead, AnyUpgradeHeaderMayAskForAWebSocket) {
  const std::pair<std::string, bool> cases[] = {
      {"upgrade: h2c, WebSocket\r\nUpgrade: other", true},
      {"Upgrade: web-socket", false},
      {"Upgrade: websocket\xFF", false},
      {"Connection: Upgrade, websocket", false},
  };
  for (const auto& [lines, is_upgrade] : cases) {
    EXPECT_EQ(parse(lines).value().is_websocket_upgrade, is_upgrade) << lines;
  }
}

TEST(ParsedHead, SixtyFourHeadersAreTheMost) {
  std::string lines = "A: 1";
  for (int count = 2; count <= 64; ++count) {
    lines += "\r\nA: 1";
  }
  EXPECT_TRUE(parse(lines));
  EXPECT_FALSE(parse(lines + "\r\nA: 1"));
}

}  // namespace
}  // namespace quillnest_client::http_proxy
