#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "end_to_end/harness.h"
#include "platform/descriptor.h"

namespace quillnest_client::test {
namespace {

constexpr std::string_view NOTICE = "\nЗавершение по Ctrl+C\n";

struct Pipe {
  Descriptor read_end;
  Descriptor write_end;

  Pipe() {
    std::array<int, 2> ends{};
    EXPECT_EQ(::pipe(ends.data()), 0);
    read_end = Descriptor(ends[0]);
    write_end = Descriptor(ends[1]);
  }
};

void expect_clean_end(RunningClient& client) {
  EXPECT_EQ(client.interrupt(), 0);
  EXPECT_THAT(client.output(), EndsWith(std::string(NOTICE)));
}

TEST(CtrlC, EndsAHangingNameLookup) {
  const Gate lookup("STALL_LOOKUP");
  lookup.close();
  const Installation installation;
  RunningClient client(installation, {{"TCP", "80"}, lookup.environment()});
  lookup.wait_until_reached();
  expect_clean_end(client);
}

TEST(CtrlC, EndsAPause) {
  const Installation installation;
  RunningClient client(installation, {{"TCP", "80"}});
  client.wait_for_errors("Повтор через 1 сек");
  expect_clean_end(client);
}

TEST(CtrlC, EndsASilentHandshakeWithoutAWordToTheServer) {
  const Installation installation;
  const ScriptedServer server;
  // A shell starts its background jobs with the signal ignored.
  RunningClient client(installation, {{"TCP", "80"}, {}, [] { std::signal(SIGINT, SIG_IGN); }});
  const Socket connection = server.accept();
  EXPECT_EQ(connection.receive(), "EHLO.1");
  expect_clean_end(client);
  EXPECT_EQ(connection.receive_to_end(), "");
}

TEST(CtrlC, WinsOverASessionThatEndsAtTheSameMoment) {
  Tunnel tunnel("TCP");
  tunnel.client.while_stopped([&] {
    tunnel.link.reset();
    ::kill(tunnel.client.pid(), SIGINT);
  });
  EXPECT_EQ(tunnel.client.wait(), 0);
  EXPECT_EQ(tunnel.client.errors(), "");
}

TEST(CtrlC, EndsAClientWhoseOutputNobodyTakes) {
  const Pipe pipe;
  const int capacity = ::fcntl(pipe.write_end.get(), F_SETPIPE_SZ, 4096);
  Tunnel tunnel("TCP", {}, {.prepare = [&] { ::dup2(pipe.write_end.get(), STDOUT_FILENO); }});
  const Socket local = tunnel.call("1");
  for (int redraw = 0; redraw < capacity / 10; ++redraw) {
    tunnel.link->data("1", "");
  }
  wait_until("a full pipe", [&] {
    int waiting = 0;
    return ::ioctl(pipe.read_end.get(), FIONREAD, &waiting) == 0 && waiting > capacity - 100;
  });
  EXPECT_EQ(tunnel.client.interrupt(), 0);
}

TEST(Output, AClosedOneDisturbsNothing) {
  Pipe pipe;
  pipe.read_end = {};
  const std::function<void()> ways[] = {
      [&] {
        ::dup2(pipe.write_end.get(), STDOUT_FILENO);
        ::dup2(pipe.write_end.get(), STDERR_FILENO);
      },
      [] { ::closefrom(STDIN_FILENO); },
  };
  for (const auto& close_outputs : ways) {
    Tunnel tunnel("TCP", {}, {.prepare = close_outputs});
    tunnel.link->send("ERRR.something to print");
    tunnel.reconnect();
    Socket local = tunnel.call("1", "ping");
    EXPECT_EQ(local.receive(), "ping");
    local.send("pong");
    local.close();
    EXPECT_EQ(tunnel.answer("1"), "pong");
  }
}

TEST(Descriptors, ReturnToTheirNumberAfterReconnects) {
  for (const std::string mode : {"TCP", "HTTP", "UDP"}) {
    Tunnel tunnel(mode);
    const std::size_t at_start = tunnel.client.open_descriptors();
    for (int session = 0; session < 3; ++session) {
      Socket silent_service;
      if (mode == "UDP") {
        tunnel.link->data("1", "datagram");
        tunnel.service.receive_datagram();
      } else {
        silent_service = tunnel.call("1", "GET / HTTP/1.1\r\n\r\n");
      }
      EXPECT_EQ(tunnel.client.open_descriptors(), at_start + 1);
      tunnel.reconnect();
      if (mode != "UDP") {
        // Like any real service, this one closes when it has read the end of its input.
        EXPECT_EQ(silent_service.receive_to_end(), "GET / HTTP/1.1\r\n\r\n");
        silent_service.close();
      }
      wait_until("descriptors in " + mode,
                 [&] { return tunnel.client.open_descriptors() == at_start; });
    }
  }
}

TEST(Descriptors, ASessionLostWhileBothDirectionsAreJammedLeavesNoneBehind) {
  for (const std::string mode : {"TCP", "HTTP"}) {
    Tunnel tunnel(mode, {}, {.environment = {"QUILLNEST_INSPECTOR=off"}});
    const std::size_t at_start = tunnel.client.open_descriptors();
    const std::string flood = "GET / HTTP/1.1\r\n\r\n" + std::string(48 * MIB, 'x');
    // This service reads only once its own bytes have been taken.
    const Socket local = tunnel.call("1", flood);
    send_until_held_back(local, flood);
    tunnel.reconnect();
    wait_until("descriptors in " + mode,
               [&] { return tunnel.client.open_descriptors() == at_start; });
  }
}

TEST(Descriptors, RunningOutFailsSingleConnectionsOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"TCP", "Не удалось подключиться к локальному порту {}: Too many open files\n"},
      {"HTTP", "reqId=1: не удалось подключиться к :{} — Too many open files\n"},
      {"UDP", "Не удалось забиндить локальный UDP-сокет: Too many open files\n"},
  };
  for (const auto& [mode, message] : cases) {
    Tunnel tunnel(mode);
    const std::string request = "GET / HTTP/1.1\r\n\r\n";
    const auto call = [&tunnel, &request, udp = mode == "UDP"](std::string_view id) {
      tunnel.link->send((udp ? "" : tunnel.link->open_frame(id)) +
                        ClientLink::data_frame(id, request));
    };
    set_limit(tunnel.client, RLIMIT_NOFILE, 3);
    call("1");
    tunnel.client.wait_for_errors(fmt::format(fmt::runtime(message), tunnel.local_port));
    set_limit(tunnel.client, RLIMIT_NOFILE, 1000);
    call("2");
    EXPECT_EQ(mode == "UDP" ? tunnel.service.receive() : tunnel.service.accept().receive(),
              request);
  }
}

}  // namespace
}  // namespace quillnest_client::test
