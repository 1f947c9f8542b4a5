#include "inspector/session_reader.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include <gmock/gmock.h>

#include "support/temp_dir.h"

namespace quillnest_client::inspector {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

class SessionReader : public testing::Test {
 protected:
  SessionSummary summary_of(std::string_view content) {
    dir_.write("s.jsonl", content);
    return list_sessions(dir_.path()).value().at(0);
  }
  Session session_of(std::string_view content) {
    return load_session(dir_.write("s.jsonl", content)).value();
  }
  std::optional<RequestDetail> detail_of(std::string_view content, std::string_view req_id) {
    return load_request_detail(dir_.write("s.jsonl", content), req_id).value();
  }

  test::TempDir dir_;
};

TEST_F(SessionReader, InterleavedRequestsAreToldApart) {
  constexpr std::string_view RECORDING =
      R"({"t":"session","ts":"T0","proto":"HTTP","hostname":"h","local_port":80,"remote_url":"u"}
{"t":"begin","req":"7","ts":"T1","method":"POST","path":"/a"}
{"t":"req_headers","req":"7","kind":"pre","b64":"b2xk"}
{"t":"req_headers","req":"7","kind":"pre","b64":"cHJl"}
{"t":"req_headers","req":"7","kind":"post","b64":"cG9zdA=="}
{"t":"req_headers","req":"7","kind":"other","b64":"b2xk"}
{"t":"begin","req":"17","ts":"T2","method":"GET","path":"7"}
{"t":"req_body","req":"7","kind":"pre","b64":"YQ=="}
{"t":"req_body","req":"7","kind":"post","b64":"Yg=="}
{"t":"req_body","req":"7","kind":"pre","b64":"Yw=="}
{"t":"req_body","req":"7","kind":"post","b64":"ZA=="}
{"t":"req_body","req":"7","b64":"b2xk"}
{"t":"res_headers","req":"7","status":201,"b64":"aGVhZA=="}
{"t":"res_body","req":"7","b64":"ZQ=="}
{"t":"res_body","req":"17","b64":"b2xk"}
{"t":"res_body","req":"7","b64":"YQ"}
{"t":"res_body","req":"7","b64":"/w=="}
{"t":"end","req":"7","status":201,"total":5000000000,"ts":"T3"}
)";
  const SessionHeaderMeta header{"T0", "HTTP", "h", "u"};
  const RequestSummary finished{"7", "T1", "T3", "POST", "/a", 5'000'000'000, 201};
  EXPECT_EQ(summary_of(RECORDING), (SessionSummary{"s", header, 2}));
  EXPECT_EQ(session_of(RECORDING), (Session{header, {finished, {"17", "T2", "", "GET", "7"}}}));
  EXPECT_EQ(
      detail_of(RECORDING, "7"),
      (RequestDetail{finished, "pre", "post", {"ac", 2}, {"bd", 2}, "head", {"e\xFF", 2}, true}));
  EXPECT_EQ(detail_of(RECORDING, "1"), std::nullopt);
}

TEST_F(SessionReader, ARowStartsAtItsFirstBeginAndShowsItsLast) {
  constexpr std::string_view RECORDING = R"({"t":"end","req":"2","status":500}
{"t":"begin","req":"1","path":"/old"}
{"t":"end","req":"1","status":200,"total":3}
{"t":"begin","req":"2"}
{"t":"begin","req":""}
{"t":"begin","req":"1","path":"/new"})";
  EXPECT_THAT(session_of(RECORDING).requests,
              ElementsAre(RequestSummary{.id = "1", .path = "/new", .total = 3, .status = 200},
                          RequestSummary{.id = "2"}));
  EXPECT_EQ(summary_of(RECORDING).request_count, 4);
}

TEST_F(SessionReader, TheStatusIsTheLastHeadsOrElseTheEnds) {
  const std::tuple<const char*, const char*, std::uint16_t> cases[] = {
      {"301", "0", 301}, {"301", "502", 301}, {"null", "502", 502}, {"70000", "0", 4464},
      {"-1", "0", 0},    {"200.0", "0", 0},   {"\"200\"", "0", 0},  {"65536", "1e2", 0},
  };
  for (const auto& [head, end, status] : cases) {
    const std::string recording = fmt::format(R"({{"t":"begin","req":"1"}}
{{"t":"res_headers","req":"1","status":100}}
{{"t":"res_headers","req":"1","status":{}}}
{{"t":"end","req":"1","status":{}}})",
                                              head, end);
    EXPECT_EQ(session_of(recording).requests.at(0).status, status) << recording;
    EXPECT_EQ(detail_of(recording, "1").value().status, status) << recording;
  }
}

TEST_F(SessionReader, ALineCountsHoweverItIsSpelled) {
  for (const char* line : {
           R"({"t":"\u0062egin","req":"\u0031","path":"/"})",
           R"({"\u0074":"begin","r\u0065q":"1","path":"\/"})",
           R"({"x":"\"","t":"begin","req":"1","path":"/"})",
           R"({"t":"res_body","req":"2","b64":"","path":"/","req":"1","t":"begin"})",
           " { \"path\" : \"/\" , \"req\" :\t\"1\" , \"t\" : \"begin\" }\r\n",
       }) {
    const RequestSummary request{.id = "1", .path = "/"};
    EXPECT_THAT(session_of(line).requests, ElementsAre(request)) << line;
    EXPECT_EQ(detail_of(line, "1"), RequestDetail{request}) << line;
  }
}

TEST_F(SessionReader, AnUnusableLineHidesNoOther) {
  for (const std::string line : {
           R"({"t":"begin","req":"1","path":"/cut)",
           "{\"t\":\"begin\",\"req\":\"1\",\"path\":\"/\xD0",
           "{\"t\":\"begin\",\"req\":\"1\",\"path\":\"/\xFF\"}",
           R"({"t":"begin","req":1})",
           R"([{"t":"begin","req":"1"},{"t": "begin"}])",
           R"({"t": "begin","req":"1"} and more)",
       }) {
    const std::string recording = line + "\n\n" + R"({"t":"begin","req":"2"})";
    EXPECT_THAT(session_of(recording).requests, ElementsAre(RequestSummary{.id = "2"})) << line;
    EXPECT_EQ(detail_of(recording, "1"), std::nullopt) << line;
    EXPECT_EQ(summary_of(recording).request_count, 2) << line;
  }
}

TEST_F(SessionReader, ALineOfNoKindIsEnoughToFindARequest) {
  EXPECT_EQ(detail_of(R"({"req":"1"})", "1"), RequestDetail());
  EXPECT_EQ(detail_of(R"({"t":""})", ""), std::nullopt);
}

TEST_F(SessionReader, TheListTakesTheFirstLineAndTheSessionItsLastHeader) {
  const std::tuple<const char*, SessionHeaderMeta, SessionHeaderMeta> cases[] = {
      {"", {}, {}},
      {R"({"t":"begin","ts":"a","x":1,"x":2})", {"a"}, {}},
      {R"({"t":"session","ts":"a","proto":"b","proto":"c"})", {}, {"a", "c"}},
      {R"({"t":"session","ts":"a","hostname":null})", {}, {}},
      {R"({"t":"session","ts":"a"}
          {"t":"session","proto":"b"})",
       {"a"},
       {"", "b"}},
      {R"(["a","b","c"])", {"a", "b", "c"}, {}},
      {R"(["a","b","c","d","e"])", {}, {}},
      {R"(["a",2])", {}, {}},
  };
  for (const auto& [content, listed, loaded] : cases) {
    EXPECT_EQ(summary_of(content).header, listed) << content;
    EXPECT_EQ(session_of(content).header, loaded) << content;
  }
}

TEST_F(SessionReader, SessionFilesAreListedByDescendingId) {
  for (const char* name : {"10-00.jsonl", "10-01.jsonl", "10-00_2.jsonl", "я.jsonl", "dir.jsonl/x",
                           ".jsonl", "a.JSONL", "a.jsonl.bak", "\xFF.jsonl"}) {
    dir_.write(name, "");
  }
  const auto id = [](const char* text) { return Field(&SessionSummary::id, text); };
  EXPECT_THAT(list_sessions(dir_.path()).value(),
              ElementsAre(id("я"), id("dir"), id("10-01"), id("10-00_2"), id("10-00")));
  EXPECT_THAT(list_sessions(dir_.path() / "missing").value(), IsEmpty());
}

TEST_F(SessionReader, AFileThatCannotBeReadGivesTheSystemsError) {
  const std::pair<std::filesystem::path, std::string_view> cases[] = {
      {dir_.path() / "missing", "No such file or directory"}, {dir_.path(), "Is a directory"}};
  for (const auto& [file, message] : cases) {
    const auto session = load_session(file);
    const auto detail = load_request_detail(file, "1");
    ASSERT_FALSE(session || detail);
    EXPECT_EQ(session.error().message, message);
    EXPECT_EQ(detail.error().message, message);
  }
}

}  // namespace
}  // namespace quillnest_client::inspector
