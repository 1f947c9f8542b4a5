#include <pty.h>
#include <unistd.h>

#include <array>

#include "end_to_end/harness.h"
#include "platform/descriptor.h"
#include "platform/file.h"
#include "support/repeat.h"

namespace quillnest_client::test {
namespace {

const std::string GET = "GET /a?b HTTP/1.1\r\nHost: x\r\n\r\n";
const std::string OK = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi";
const std::vector<std::string> RULES = {rule("HEADER", "PLAIN", "DELETE", "Secret", ""),
                                        rule("BODY", "PLAIN", "UPDATE", "cat", "tiger")};
const Command UNRECORDED{.environment = {"QUILLNEST_INSPECTOR=off"}};

std::string post_head(std::size_t length) {
  return fmt::format("POST / HTTP/1.1\r\nContent-Length: {}\r\n\r\n", length);
}

// What reaches the service when the request arrives in frames of this size.
std::string forwarded(Tunnel& tunnel, std::string_view request, std::size_t frame_size) {
  tunnel.link->open("1");
  for (std::size_t at = 0; at < request.size(); at += frame_size) {
    tunnel.link->data("1", request.substr(at, frame_size));
  }
  tunnel.link->close("1");
  std::string received = tunnel.service.accept().receive_to_end();
  EXPECT_EQ(tunnel.answer("1"), "");
  return received;
}

TEST(Http, TheResponseIsRelayedAndTraced) {
  Tunnel tunnel("HTTP", RULES);
  Socket local = tunnel.call("12", GET);
  EXPECT_EQ(local.receive(), GET);
  local.send(OK.substr(0, 10));
  EXPECT_EQ(tunnel.next_frame(), "MESG.12.10.HTTP/1.1 2");
  tunnel.link->close("12");
  EXPECT_EQ(local.receive_to_end(), "");
  local.send(OK.substr(10));
  local.close();
  EXPECT_EQ(tunnel.next_frame(), "MESG.12.30." + OK.substr(10));
  EXPECT_EQ(tunnel.next_frame(), "HTPC.12.");

  local = tunnel.call("13", "PURGE /\xC2\x9B\xFF HTTP/1.0\n\n");
  local.receive();
  local.reset();
  EXPECT_EQ(tunnel.next_frame(), "HTPC.13.");
  EXPECT_THAT(tunnel.client.output(), HasSubstr("(правил: 2)\nВеб-инспектор: http://127.0.0.1:"));
  EXPECT_THAT(tunnel.client.output(), EndsWith("\n200\tGET\t/a?b\t40\n---\tPURGE\t/��\t0\n"));
  EXPECT_EQ(tunnel.client.errors(), "reqId=13: ошибка чтения от local: Connection reset by peer\n");
}

TEST(Http, OnATerminalTheTraceIsColoured) {
  int screen_end = -1;
  int program_end = -1;
  ASSERT_EQ(::openpty(&screen_end, &program_end, nullptr, nullptr, nullptr), 0);
  const Descriptor screen(screen_end);
  Descriptor terminal(program_end);
  {
    Tunnel tunnel("HTTP", {}, {.prepare = [&] { ::dup2(terminal.get(), STDOUT_FILENO); }});
    tunnel.service.close();
    tunnel.link->open("1");
    tunnel.link->data("1", GET);
    tunnel.answer("1");
  }
  terminal = {};
  std::string shown;
  std::array<char, 4096> room{};
  while (const std::size_t count = read_some(screen.get(), room).value_or(0)) {
    shown.append(room.data(), count);
  }
  EXPECT_THAT(shown, HasSubstr("\x1b[31m504\tGET\x1b[0m\t/a?b\t"));
}

TEST(Http, WithoutAServiceTheCallerGetsThe504Page) {
  Tunnel tunnel("HTTP");
  tunnel.service.close();
  tunnel.link->open("1");
  tunnel.link->data("1", GET);
  const std::string page = fmt::format(
      "<!DOCTYPE html><html><head><title>504 Gateway Timeout</title></head><body><h1>504 Gateway "
      "Timeout</h1><p>Локальный сервер не отвечает.</p><p><a href=\"{}\">Quillnest</a></p></body>"
      "</html>",
      SERVICE_HOME_URL);
  const std::string response = fmt::format(
      "HTTP/1.1 504 Gateway Timeout\r\nContent-Type: text/html; charset=utf-8\r\n"
      "Content-Length: {}\r\nConnection: close\r\n\r\n{}",
      page.size(), page);
  EXPECT_EQ(tunnel.next_frame(), ClientLink::data_frame("1", response));
  EXPECT_EQ(tunnel.next_frame(), "HTPC.1.");
  tunnel.link->data("1", "later bytes are discarded");
  tunnel.expect_silence();
  EXPECT_THAT(tunnel.client.output(),
              EndsWith(fmt::format("504\tGET\t/a?b\t{}\n", response.size())));
  EXPECT_EQ(tunnel.client.errors(),
            fmt::format("reqId=1: не удалось подключиться к :{} — Connection refused\n",
                        tunnel.local_port));
}

TEST(Http, TheServiceGetsTheSameRewrittenBytesHoweverTheFramesFall) {
  const std::string start = "POST / HTTP/1.1\r\n";
  const std::tuple<const char*, std::string, std::string> cases[] = {
      {"a body is rewritten and its length with it",
       start + "content-length: 7\r\nSecret: 1\r\n\r\ncat cat",
       start + "Content-Length: 11\r\n\r\ntiger tiger"},
      {"bare line feeds hide nothing", "POST / HTTP/1.1\nSecret: 1\nContent-Length: 3\nA: b\n\ncat",
       "POST / HTTP/1.1\nContent-Length: 5\r\nA: b\n\ntiger"},
      {"empty lines before a head do not end it", "\r\n\n\r\n" + start + "Secret: 1\n\r\n",
       "\r\n\n\r\n" + start + "\r\n"},
      {"a byte that is not UTF-8 switches nothing off",
       start + "A: \xFF\r\nSecret: 1\r\nContent-Length: 7\r\n\r\ncat cat",
       start + "A: \xFF\r\nContent-Length: 11\r\n\r\ntiger tiger"},
      {"of two lengths the last counts and one remains",
       start + "Content-Length: 3\r\nA: b\r\nContent-Length: 7\r\n\r\ncat cat",
       start + "Content-Length: 11\r\nA: b\r\n\r\ntiger tiger"},
      {"a pipelined request follows unchanged",
       post_head(3) + "catGET /cat HTTP/1.1\r\nSecret: 1\r\n\r\n",
       post_head(5) + "tigerGET /cat HTTP/1.1\r\nSecret: 1\r\n\r\n"},
      {"a chunked body is left alone, also beside a length",
       start + "Secret: 1\r\nTransfer-Encoding: chunked\r\nContent-Length: 6\r\n\r\n3\r\ncat\r\n",
       start + "Transfer-Encoding: chunked\r\nContent-Length: 6\r\n\r\n3\r\ncat\r\n"},
      {"an upgrade is left alone",
       start + "Upgrade: WebSocket\r\nSecret: 1\r\nContent-Length: 3\r\n\r\ncat",
       start + "Upgrade: WebSocket\r\nSecret: 1\r\nContent-Length: 3\r\n\r\ncat"},
      {"without a length there is no body to rewrite", start + "Secret: 1\r\n\r\ncat",
       start + "\r\ncat"},
  };
  Tunnel tunnel("HTTP", RULES);
  for (const auto& [name, request, expected] : cases) {
    for (const std::size_t frame_size : {1, 5, 1000}) {
      EXPECT_EQ(forwarded(tunnel, request, frame_size), expected) << name << ", " << frame_size;
    }
  }
}

TEST(Http, AHeadIsLimitedButNotWhatFollowsIt) {
  const auto head_of = [](std::size_t size) {
    return "GET / HTTP/1.1\r\nA: " + std::string(size - 23, 'x') + "\r\n\r\n";
  };
  Tunnel tunnel("HTTP");
  const std::string largest = head_of(65536) + std::string(70000, 'b');
  EXPECT_TRUE(forwarded(tunnel, largest, largest.size()) == largest);

  tunnel.link->open("2");
  tunnel.link->data("2", head_of(65537));
  EXPECT_EQ(tunnel.next_frame(), "HTPC.2.");

  tunnel.link->open("3");
  tunnel.link->data("3", std::string(65536, '\x01'));
  tunnel.expect_silence();
  tunnel.link->data("3", "!");
  EXPECT_EQ(tunnel.next_frame(), "HTPC.3.");
  tunnel.link->data("3", largest);
  tunnel.expect_silence();
  EXPECT_EQ(tunnel.client.errors(),
            "reqId=2: заголовки не уместились в 65536 байт\n"
            "reqId=3: заголовки не уместились в 65536 байт\n");
}

TEST(Http, WhenHeldBodiesPassTheirLimitTheLargestGoes) {
  Tunnel tunnel("HTTP", RULES, UNRECORDED);
  const std::string block(8 * MIB, 'x');
  const auto hold = [&](std::string_view id, int blocks) {
    tunnel.link->open(id);
    tunnel.link->data(id, post_head(1'000'000'000'000'000));
    for (int i = 0; i < blocks; ++i) {
      tunnel.link->data(id, block);
    }
  };
  hold("1", 2);
  tunnel.link->close("1");
  hold("2", 7);
  hold("3", 9);
  tunnel.expect_silence();

  EXPECT_EQ(tunnel.client.errors(), "");
  const Socket local = tunnel.call("4", post_head(3) + "cat");
  EXPECT_EQ(tunnel.next_frame(), "HTPC.3.");
  EXPECT_EQ(local.receive_exactly(post_head(5).size() + 5), post_head(5) + "tiger");

  hold("2", 17);
  EXPECT_EQ(tunnel.next_frame(), "HTPC.2.");
  EXPECT_EQ(tunnel.client.errors(),
            "reqId=3: тело запроса не уместилось в 134217728 байт\n"
            "reqId=2: тело запроса не уместилось в 134217728 байт\n");
}

TEST(Http, ABodyBeyondTheLimitsOfTheRulesEndsOnlyItsOwnRequest) {
  Tunnel tunnel("HTTP",
                {rule("BODY", "PLAIN", "UPDATE", "a", std::string(MIB, 'b')),
                 rule("BODY", "JSON", "UPDATE", "$.*", '"' + std::string(MIB, 'c') + '"')},
                UNRECORDED);
  const auto zeros = [](std::size_t count) { return "[" + repeat("0,", count - 1) + "0]"; };
  for (const std::string& body : {zeros(2 * MIB), zeros(1000), std::string(1000, 'a')}) {
    tunnel.link->open("2");
    tunnel.link->data("2", post_head(body.size()) + body);
    EXPECT_EQ(tunnel.next_frame(), "HTPC.2.");
  }
  EXPECT_EQ(tunnel.client.errors(),
            "reqId=2: тело запроса не уместилось в 2097152 значений JSON\n"
            "reqId=2: тело запроса не уместилось в 134217728 байт\n"
            "reqId=2: тело запроса не уместилось в 134217728 байт\n");
  EXPECT_EQ(forwarded(tunnel, post_head(3) + "[ ]", 100), post_head(2) + "[]");

  // No JSON, and a message that quoted these line feeds would be many times their size.
  const std::string blank = post_head(16 * MIB + 1) + std::string(16 * MIB, '\n') + "?";
  EXPECT_TRUE(tunnel.call("3", blank).receive_exactly(blank.size()) == blank);
  if (!SANITIZED) {
    EXPECT_LT(tunnel.client.memory_kib("VmHWM"), 192 * 1024);
  }
}

TEST(Http, ABodyThatExhaustsTheMemoryEndsOnlyItsOwnRequest) {
  if (SANITIZED) {
    GTEST_SKIP() << "the sanitizers cannot work under a memory limit";
  }
  Tunnel tunnel("HTTP", {rule("BODY", "JSON", "DELETE", "$[0]", "")}, UNRECORDED);
  set_limit(tunnel.client, RLIMIT_DATA, 1024 * tunnel.client.memory_kib("VmData") + 60 * MIB);
  const std::string body = "[" + repeat("0,", 2'000'000) + "0]";
  tunnel.link->open("2");
  tunnel.link->data("2", post_head(body.size()) + body);
  EXPECT_EQ(tunnel.next_frame(), "HTPC.2.");
  EXPECT_EQ(forwarded(tunnel, post_head(3) + "[1]", 100), post_head(6) + "[null]");
  EXPECT_EQ(tunnel.client.errors(), "reqId=2: не удалось применить правила: std::bad_alloc\n");
}

TEST(Http, AServiceMayAnswerWhileItReads) {
  Tunnel tunnel("HTTP", {}, UNRECORDED);
  const std::string request = post_head(48 * MIB) + random_bytes(48 * MIB);
  const Socket local = tunnel.call("1", request);
  const auto echo = in_background([&] {
    for (std::size_t left = request.size(); left > 0;) {
      const std::string bytes = local.receive();
      left = local.send(bytes) && !bytes.empty() ? left - bytes.size() : 0;
    }
    local.finish_sending();
  });
  EXPECT_TRUE(tunnel.answer("1") == request);
}

TEST(Http, AnEarlyAnswerIsDeliveredBeforeTheOneClose) {
  const std::string refusal = "HTTP/1.1 413 Too Large\r\n\r\n";
  const std::string body(32 * MIB, 'x');
  for (const bool body_with_head : {true, false}) {
    Tunnel tunnel("HTTP", {}, UNRECORDED);
    Socket local = tunnel.call("1", post_head(body.size()) + (body_with_head ? body : ""));
    if (!body_with_head) {
      tunnel.link->data("1", body);
    }
    local.receive_exactly(1000);
    // Stopped, the client finds the answer and the failure of its write both waiting.
    tunnel.client.while_stopped([&] {
      local.send(refusal);
      local.reset();
    });
    EXPECT_EQ(tunnel.answer("1"), refusal);
    tunnel.link->data("1", "the rest of the upload");
    tunnel.expect_silence();
    EXPECT_EQ(count_occurrences(tunnel.client.errors(), "reqId=1: ошибка записи в local: "), 1);
    EXPECT_THAT(tunnel.client.output(), EndsWith("413\tPOST\t/\t26\n"));
  }
}

TEST(Http, BytesForAServiceThatHasClosedEndTheRequest) {
  Tunnel tunnel("HTTP");
  tunnel.call("1", GET).receive();
  EXPECT_EQ(tunnel.answer("1"), "");
  tunnel.link->data("1", std::string(16 * MIB, 'x'));
  EXPECT_EQ(tunnel.next_frame(), "HTPC.1.");
  EXPECT_THAT(tunnel.client.errors(), StartsWith("reqId=1: ошибка записи в local: "));
}

TEST(Http, AnIdOpenedAgainNeverGetsTheOlderResponse) {
  for (const std::string older_says : {"HTTP/1.1 500 Stale\r\n\r\n", ""}) {
    Tunnel tunnel("HTTP");
    Socket older = tunnel.call("1", GET);
    tunnel.link->open("1");
    EXPECT_EQ(older.receive_to_end(), GET);
    older.send(older_says);
    older.close();
    tunnel.expect_silence();

    tunnel.link->data("1", GET);
    const Socket newer = tunnel.service.accept();
    newer.send(OK);
    newer.finish_sending();
    EXPECT_EQ(tunnel.answer("1"), OK);
    EXPECT_EQ(tunnel.client.interrupt(), 0);
    EXPECT_EQ(count_occurrences(tunnel.client.output(), "\tGET\t"), 1);
    const std::string recording = read_file(tunnel.installation.session_files().at(0)).value();
    EXPECT_EQ(count_occurrences(recording, R"("t":"res_headers")"), 1);
    EXPECT_EQ(count_occurrences(recording, R"("t":"end")"), 1);
  }
}

}  // namespace
}  // namespace quillnest_client::test
