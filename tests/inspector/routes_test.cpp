#include "inspector/routes.h"

#include <map>

#include <gmock/gmock.h>

#include "inspector/assets.h"
#include "support/temp_dir.h"

namespace quillnest_client::inspector {
namespace {

const std::map<int, std::string> STATUS_LINES = {{200, "200 OK\r\n"},
                                                 {400, "400 Bad Request\r\n"},
                                                 {404, "404 Not Found\r\n"},
                                                 {405, "405 Method Not Allowed\r\n"}};

std::string get(const std::string& target, int headers = 0) {
  std::string request = "GET " + target + " HTTP/1.0\r\n";
  for (int i = 0; i < headers; ++i) {
    request += "A: b\r\n";
  }
  return request + "\r\n";
}

TEST(Routes, EveryRequestGetsItsAnswer) {
  const test::TempDir root;
  root.write("sessions/a-B_1..jsonl", R"({"t":"begin","req":"7","method":"PATCH"})");
  root.write("outside.jsonl", "");
  const std::tuple<std::string, int, std::string> cases[] = {
      {get("/?tab=1", 32), 200, "<h1>Сессии</h1>"},
      {"\r\n\r\n", 200, "<h1>Сессии</h1>"},
      {get("/s/a-B_1.?x=/r/7"), 200, "<h2>Сессия a-B_1.</h2>"},
      {get("/s/a-B_1./r/7"), 200, "<h2>PATCH <code>"},
      {get("/", 33), 400, "Bad Request"},
      {"GET / HTTP/2.0\r\n\r\n", 400, "Bad Request"},
      {"HEAD / HTTP/1.1\r\n\r\n", 405, "Method Not Allowed"},
      {"\r\n\r\nget /", 405, "Method Not Allowed"},
      {get("/logo.png/"), 404, "Not Found"},
      {get("/s/a-B_1./"), 404, "Not Found"},
      {get("/s/../outside"), 404, "Not Found"},
      {get("/s/"), 400, "Bad session id"},
      {get("/s/..%2Foutside"), 400, "Bad session id"},
      {get("/s/" + std::string(65, 'a')), 400, "Bad session id"},
      {get("/s/" + std::string(64, 'a')), 404, "Session not found"},
      {get("/s/../r/7"), 404, "Session not found"},
      {get("/s//r/7"), 400, "Bad id"},
      {get("/s/a-B_1./r/7/8"), 400, "Bad id"},
      {get("/s/a-B_1./r/07"), 404, "Request not found"},
  };
  for (const auto& [request, status, text] : cases) {
    const Response response = respond(request, root.path() / "sessions").value();
    EXPECT_THAT(response.head, testing::StartsWith("HTTP/1.1 " + STATUS_LINES.at(status)))
        << request;
    if (status == 200) {
      EXPECT_THAT(response.head, testing::HasSubstr("Content-Type: text/html; charset=utf-8\r\n"));
      EXPECT_THAT(response.body, testing::HasSubstr(text));
    } else {
      EXPECT_EQ(response.body, text) << request;
    }
  }

  const Response logo = respond(get("/logo.png?v=2"), root.path()).value();
  EXPECT_THAT(logo.head, testing::HasSubstr("Content-Type: image/png\r\n"));
  EXPECT_TRUE(logo.body == LOGO_PNG);
}

}  // namespace
}  // namespace quillnest_client::inspector
