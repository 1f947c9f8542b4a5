#include "http_proxy/response_tap.h"

#include <gtest/gtest.h>

#include "http_proxy/trace.h"

namespace quillnest_client::http_proxy {
namespace {

TEST(StatusCode, IsTheSecondFieldOfAFinishedFirstLine) {
  const std::pair<std::string_view, std::optional<std::uint16_t>> cases[] = {
      {"HTTP/1.1 404\r\n", 404},
      {"ICY +200 All is well\n\xFF", 200},
      {"HTTP/1.1 200 OK", std::nullopt},
      {"HTTP/1.1  200 OK\r\n", std::nullopt},
      {"HTTP/1.1 70000 X\r\n", std::nullopt},
      {"HTTP/1.1 200 \xFF\r\n", std::nullopt},
      {"HTTP/1.1\r\n 200 ", std::nullopt},
  };
  for (const auto& [bytes, status] : cases) {
    EXPECT_EQ(parse_status_code(bytes), status) << bytes;
  }
}

TEST(Trace, TheColourFollowsTheStatusAndCoversTheMethod) {
  const std::pair<std::uint16_t, std::string> cases[] = {
      {0, "\x1b[90m---"},   {299, "\x1b[32m299"}, {300, "\x1b[33m300"},
      {399, "\x1b[33m399"}, {400, "\x1b[31m400"},
  };
  for (const auto& [status, start] : cases) {
    EXPECT_EQ(format_trace(status, "GET", "/", 5, true), start + "\tGET\x1b[0m\t/\t5");
  }
}

TEST(Trace, APathCannotControlTheTerminal) {
  EXPECT_EQ(format_trace(200, "GET", "/\u0080\u009F\u00A0Л", 5, false), "200\tGET\t/��\u00A0Л\t5");
}

}  // namespace
}  // namespace quillnest_client::http_proxy
