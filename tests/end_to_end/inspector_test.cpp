#include <sys/stat.h>

#include <csignal>
#include <regex>

#include "end_to_end/harness.h"
#include "formats/base64.h"
#include "formats/text.h"
#include "platform/file.h"

namespace quillnest_client::test {
namespace {

namespace fs = std::filesystem;

const std::string GET = "GET / HTTP/1.1\r\n\r\n";
const std::string OK_HEAD = "HTTP/1.1 200 OK\r\n\r\n";

void exchange(Tunnel& tunnel, std::string_view id, const std::string& response = OK_HEAD) {
  const Socket local = tunnel.call(id, GET);
  local.send(response);
  local.finish_sending();
  EXPECT_EQ(tunnel.answer(id), response);
}

Socket open_browser(const Tunnel& tunnel) {
  return Socket::connect(inspector_port(tunnel.client)).with_patience(PATIENCE);
}

std::string ask(const Tunnel& tunnel, std::string_view request) {
  const Socket browser = open_browser(tunnel);
  browser.send(request);
  return browser.receive_to_end();
}

std::string get(const Tunnel& tunnel, const std::string& path) {
  return ask(tunnel, "GET " + path + " HTTP/1.1\r\n\r\n");
}

std::string recording(const Tunnel& tunnel) {
  return read_file(tunnel.installation.session_files().at(0)).value();
}

TEST(Inspector, AnExchangeIsRecordedAndShown) {
  Tunnel tunnel("HTTP", {rule("BODY", "JSON", "UPDATE", "$.price", "19.99")},
                {{"demo"}, {"TZ=MSK-3"}});
  const std::string head = "POST /\"é\xFF HTTP/1.1\r\nContent-Length: 12\r\n\r\n";
  const std::string new_head = "POST /\"é\xFF HTTP/1.1\r\nContent-Length: 15\r\n\r\n";
  const Socket local = tunnel.call("7", head + R"({"price": 1}surplus)");
  EXPECT_EQ(local.receive_exactly(new_head.size() + 22), new_head + R"({"price":19.99}surplus)");
  local.send("HTTP/1.1 201 Created\r\n");
  tunnel.next_frame();
  local.send("\r\nfirst");
  tunnel.next_frame();
  local.send("second");
  local.finish_sending();
  tunnel.answer("7");
  wait_until("the end record", [&] { return recording(tunnel).ends_with("+03:00\"}\n"); });

  const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.(\d{3}){1,3})?\+03:00)");
  EXPECT_EQ(
      std::regex_replace(recording(tunnel), time, "NOW"),
      fmt::format(R"({{"t":"session","ts":"NOW","proto":"HTTP","hostname":"demo","local_port":{},)"
                  R"("remote_url":"public.example"}}
{{"t":"begin","req":"7","ts":"NOW","method":"POST","path":"/\"é�"}}
{{"t":"req_headers","req":"7","kind":"pre","b64":"{}"}}
{{"t":"req_body","req":"7","kind":"pre","b64":"eyJwcmljZSI6IDF9"}}
{{"t":"req_headers","req":"7","kind":"post","b64":"{}"}}
{{"t":"req_body","req":"7","kind":"post","b64":"eyJwcmljZSI6MTkuOTl9"}}
{{"t":"req_body","req":"7","kind":"pre","b64":"c3VycGx1cw=="}}
{{"t":"req_body","req":"7","kind":"post","b64":"c3VycGx1cw=="}}
{{"t":"res_headers","req":"7","status":201,"b64":"SFRUUC8xLjEgMjAxIENyZWF0ZWQNCg0K"}}
{{"t":"res_body","req":"7","b64":"Zmlyc3Q="}}
{{"t":"res_body","req":"7","b64":"c2Vjb25k"}}
{{"t":"end","req":"7","status":201,"total":35,"ts":"NOW"}}
)",
                  tunnel.local_port, encode_base64(head), encode_base64(new_head)));

  const fs::path file = tunnel.installation.session_files().at(0);
  EXPECT_EQ(status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(status(file.parent_path()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(status(file.parent_path().parent_path()).permissions(), fs::perms::owner_all);

  const std::string session = "/s/" + file.stem().string();
  EXPECT_THAT(session, testing::MatchesRegex("/s/[0-9]{4}(-[0-9]{2}){2}T[0-9]{2}(-[0-9]{2}){2}"));
  EXPECT_THAT(get(tunnel, "/"), HasSubstr("<a href=\"" + session + "\">"));
  EXPECT_THAT(get(tunnel, session), HasSubstr(session + "/r/7\"><code>/&quot;é�</code>"));
  EXPECT_THAT(
      get(tunnel, session + "/r/7"),
      testing::AllOf(HasSubstr(">{&quot;price&quot;: 1}surplus<"),
                     HasSubstr(">{&quot;price&quot;:19.99}surplus<"), HasSubstr(">firstsecond<")));
  EXPECT_EQ(tunnel.client.errors(), "");
}

TEST(Inspector, APageShowsTheStartOfALongBodyButKnowsOfAChangeBehindIt) {
  Tunnel tunnel("HTTP", {rule("BODY", "PLAIN", "UPDATE", "cat", "dog")});
  const std::string start =
      "POST / HTTP/1.1\r\nContent-Length: 8388611\r\n\r\n" + std::string(8 * MIB, '.');
  for (const std::string animal : {"cat", "owl"}) {
    const std::string id = animal == "cat" ? "1" : "2";
    tunnel.call(id, start + animal).receive_exactly(start.size() + 3);
    tunnel.answer(id);
    wait_until("the end record",
               [&] { return contains(recording(tunnel), R"("t":"end","req":")" + id); });

    const std::string session = tunnel.installation.session_files().at(0).stem();
    const std::string page = get(tunnel, fmt::format("/s/{}/r/{}", session, id));
    const std::size_t versions = animal == "cat" ? 2 : 1;
    EXPECT_EQ(count_occurrences(page, "Body (8388611 байт)"), versions);
    EXPECT_EQ(count_occurrences(page, "Показаны первые 8388608 байт:"), versions);
    EXPECT_FALSE(contains(page, "." + animal));
  }
}

TEST(Inspector, ResponsesWithoutAProperHeadAreRecordedToo) {
  Tunnel tunnel("HTTP");
  exchange(tunnel, "1", "");
  exchange(tunnel, "2", "HTTP/1.1 204 No\r\n");
  exchange(tunnel, "3", std::string(60, 'x') + " 200 OK\r\n" + std::string(200'000, 'x'));
  tunnel.service.close();
  tunnel.link->open("4");
  tunnel.link->data("4", GET);
  tunnel.answer("4");
  EXPECT_EQ(tunnel.client.interrupt(), 0);
  const std::string lines = recording(tunnel);
  EXPECT_THAT(lines, Not(HasSubstr(R"("res_headers","req":"1")")));
  for (const char* record : {
           R"("end","req":"1","status":0,"total":0,)",
           R"("res_headers","req":"2","status":204,"b64":"SFRUUC8xLjEgMjA0IE5vDQo="})",
           R"("res_headers","req":"3","status":0,"b64":"eHh4)",
           R"("res_body","req":"3")",
           R"("end","req":"3","status":0,"total":200069,)",
           R"("res_headers","req":"4","status":504,"b64":"SFRUUC8xLjEgNTA0)",
           R"("res_body","req":"4","b64":"PCFET0NUWVBF)",
           R"("end","req":"4","status":504,)",
       }) {
    EXPECT_GT(count_occurrences(lines, record), 0) << record;
  }
}

TEST(Inspector, CtrlCDropsTheTunnelAtOnceAndThenWritesWhatIsQueued) {
  const Gate disk("STALL_DISK");
  Tunnel tunnel("HTTP", {}, {.environment = disk.environment()});
  disk.close();
  exchange(tunnel, "1");
  disk.wait_until_reached();

  ::kill(tunnel.client.pid(), SIGINT);
  EXPECT_EQ(tunnel.link->socket().receive_to_end(), "");
  tunnel.client.wait_for_output("Завершение по Ctrl+C");
  disk.open();
  EXPECT_EQ(tunnel.client.wait(), 0);
  EXPECT_THAT(recording(tunnel), HasSubstr(R"({"t":"end","req":"1")"));
}

TEST(Inspector, ADiskThatHangsKeepsNeitherTrafficNorAFatalExitWaiting) {
  const Gate disk("STALL_DISK");
  Tunnel tunnel("HTTP", {}, {.environment = disk.environment()});
  disk.close();
  exchange(tunnel, "1");
  disk.wait_until_reached();
  exchange(tunnel, "2");

  tunnel.link.reset();
  const Socket connection = tunnel.server.accept();
  connection.send("EHLO.2");
  EXPECT_EQ(tunnel.client.wait(), 1);
}

TEST(Inspector, AFailingDiskIsReportedOnceWhileTrafficFlows) {
  const auto allow_small_files = [] {
    const rlimit small{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &small);
  };
  Tunnel tunnel("HTTP", {}, {.prepare = allow_small_files});
  const std::string message = "inspector: ошибка записи события: File too large\n";
  exchange(tunnel, "1", OK_HEAD + std::string(10'000, 'x'));
  tunnel.client.wait_for_errors(message);
  exchange(tunnel, "2");
  EXPECT_EQ(tunnel.client.interrupt(), 0);
  EXPECT_EQ(tunnel.client.errors(), message);
}

TEST(Inspector, AnUnusableDirectoryIsReportedOnceASession) {
  Tunnel tunnel("HTTP");
  const fs::path directory = tunnel.installation.sessions_dir();
  fs::remove_all(directory);
  tunnel.installation.root().write(directory, "a file in its place");
  tunnel.reconnect();
  exchange(tunnel, "1");

  // Not even root can create a file there.
  fs::remove(directory);
  fs::create_directory_symlink("/proc", directory);
  tunnel.reconnect();
  exchange(tunnel, "1");

  fs::remove(directory);
  tunnel.reconnect();
  EXPECT_EQ(tunnel.installation.session_files().size(), 1);
  const std::string errors = tunnel.client.errors();
  const std::string preamble = "Инспектор: не удалось создать файл сессии: ";
  EXPECT_EQ(count_occurrences(errors, preamble + "создание ~/.quillnest/sessions\n"), 1);
  EXPECT_EQ(count_occurrences(errors, preamble + "создание файла сессии\n"), 1);
}

TEST(Inspector, PagesThatHangDelayNeitherTheTunnelNorOtherPages) {
  Tunnel tunnel("HTTP");
  ASSERT_EQ(::mkfifo((tunnel.installation.sessions_dir() / "slow.jsonl").c_str(), 0600), 0);
  std::vector<Socket> waiting;
  for (int i = 0; i < 20; ++i) {
    waiting.emplace_back(open_browser(tunnel)).send("GET /s/slow HTTP/1.1\r\n\r\n");
  }
  EXPECT_THAT(get(tunnel, "/logo.png"), StartsWith("HTTP/1.1 200 OK\r\n"));
  tunnel.reconnect();
  exchange(tunnel, "1");
  EXPECT_FALSE(waiting.front().has_input());
}

TEST(Inspector, TheWebServerAnswersExactlyOrSaysWhyNot) {
  const Tunnel tunnel("HTTP");
  const auto answer = [](std::string_view status, std::string_view text) {
    return fmt::format(
        "HTTP/1.1 {} {}\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: {}\r\n"
        "Cache-Control: no-store\r\nConnection: close\r\n\r\n{}",
        status, text, text.size(), text);
  };
  std::string endless = "GET /x HTTP/1.1\r\nA: ";
  endless.resize(65536, 'a');
  EXPECT_EQ(ask(tunnel, endless + "\r\n\r\n"), answer("404", "Not Found"));
  EXPECT_EQ(ask(tunnel, endless + "a"), answer("413", "Payload Too Large"));

  open_browser(tunnel).close();
  fs::create_directory(tunnel.installation.sessions_dir() / "folder.jsonl");
  EXPECT_EQ(get(tunnel, "/s/folder"), "");
  EXPECT_EQ(tunnel.client.errors(), "inspector: ошибка обработки запроса: Is a directory\n");
}

TEST(Inspector, OutOfDescriptorsAcceptingPausesAndRecovers) {
  Tunnel tunnel("HTTP");
  const std::string message = "inspector: ошибка accept: Too many open files\n";
  const auto start = std::chrono::steady_clock::now();
  set_limit(tunnel.client, RLIMIT_NOFILE, 3);
  const Socket browser = open_browser(tunnel);
  browser.send(GET);
  tunnel.client.wait_for_errors(message, 3);
  // However slow the machine, there cannot be more attempts than pauses that fit.
  const std::size_t attempts = count_occurrences(tunnel.client.errors(), message);
  EXPECT_LE(attempts,
            1 + (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(100));

  set_limit(tunnel.client, RLIMIT_NOFILE, 1000);
  EXPECT_THAT(browser.receive_to_end(), StartsWith("HTTP/1.1 200 OK\r\n"));
}

}  // namespace
}  // namespace quillnest_client::test
