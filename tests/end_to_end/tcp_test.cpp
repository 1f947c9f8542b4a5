#include <map>
#include <random>

#include "end_to_end/harness.h"

namespace quillnest_client::test {
namespace {

std::string redraw(std::size_t sent, std::size_t received) {
  return fmt::format("\x1b[2A\rПередано байт: {}\x1b[K\nПринято байт: {}\x1b[K\n", sent, received);
}

void echo(const Socket& local) {
  for (std::string bytes; !(bytes = local.receive()).empty();) {
    local.send(bytes);
  }
}

TEST(Tcp, InterleavedConnectionsKeepEveryByteInOrder) {
  constexpr int CONNECTIONS = 40;
  Tunnel tunnel("TCP");
  std::mt19937 random(7);
  std::string stream;
  for (int id = 0; id < CONNECTIONS; ++id) {
    stream += fmt::format("TCPO.{}", id);
  }
  std::map<std::string, std::string> sent;
  std::size_t total = 0;
  for (int frame = 0; frame < 1500; ++frame) {
    const std::string id = std::to_string(random() % CONNECTIONS);
    const std::string payload = random_bytes(random() % (frame % 50 == 0 ? 600'000 : 3000), frame);
    stream += ClientLink::data_frame(id, payload);
    sent[id] += payload;
    total += payload.size();
  }
  for (int id = 0; id < CONNECTIONS; ++id) {
    stream += fmt::format("TCPC.{}", id);
  }
  stream += "PONG.";

  const auto services = in_background([&] {
    std::vector<std::future<void>> echoes(CONNECTIONS);
    for (auto& running : echoes) {
      running = std::async(
          std::launch::async, [](Socket local) { echo(local); }, tunnel.service.accept());
    }
  });
  const auto sender = in_background([&] {
    for (std::string_view rest = stream; !rest.empty();) {
      const std::string_view piece = rest.substr(0, 1 + random() % (random() % 2 ? 9 : 20'000));
      tunnel.link->send(piece);
      rest.remove_prefix(piece.size());
    }
  });

  std::map<std::string, std::string> received;
  for (int closed = 0; closed < CONNECTIONS;) {
    const ClientFrame frame = tunnel.link->next_frame().value();
    EXPECT_LE(frame.data.size(), 32768);
    received[std::string(frame.id)] += frame.data;
    closed += frame.kind == ClientFrame::Kind::Close ? 1 : 0;
  }
  EXPECT_TRUE(received == sent);
  EXPECT_THAT(tunnel.client.output(), EndsWith(redraw(total, total)));
  EXPECT_EQ(tunnel.client.errors(), "");
}

TEST(Tcp, EveryTransferRedrawsTheCounters) {
  Tunnel tunnel("TCP");
  const Socket local = tunnel.call("07", "abc");
  tunnel.link->data("07", "");
  tunnel.link->data("7", "for nobody");
  tunnel.expect_silence();
  local.send("hello");
  EXPECT_EQ(tunnel.next_frame(), "MESG.07.5.hello");
  EXPECT_THAT(tunnel.client.output(),
              EndsWith("Принято байт: 0\n" + redraw(3, 0) + redraw(3, 0) + redraw(3, 5)));
}

TEST(Tcp, EitherSideMayCloseFirst) {
  Tunnel tunnel("TCP");
  Socket first = tunnel.call("1", "question");
  tunnel.link->close("1");
  EXPECT_EQ(first.receive_to_end(), "question");
  first.send("late answer");
  EXPECT_EQ(tunnel.next_frame(), "MESG.1.11.late answer");
  first.close();
  EXPECT_EQ(tunnel.next_frame(), "TCPC.1");

  const Socket second = tunnel.call("2");
  second.finish_sending();
  EXPECT_EQ(tunnel.next_frame(), "TCPC.2");
  tunnel.link->data("2", "too late");
  EXPECT_EQ(second.receive_to_end(), "");
  tunnel.expect_silence();
}

TEST(Tcp, LocalFailuresCloseTheConnection) {
  Tunnel tunnel("TCP");
  Socket local = tunnel.call("1");
  tunnel.expect_silence();
  local.reset();
  EXPECT_EQ(tunnel.next_frame(), "TCPC.1");
  EXPECT_EQ(tunnel.client.errors(),
            "Ошибка чтения от локального подключения 1: Connection reset by peer\n");

  // More than the system buffers, so that the reset falls into the write, which outlasts the
  // reader.
  local = tunnel.call("2", std::string(32 * MIB, 'x'));
  local.receive();
  local.finish_sending();
  EXPECT_EQ(tunnel.next_frame(), "TCPC.2");
  local.reset();
  tunnel.client.wait_for_errors("Ошибка записи в локальное подключение 2: ");
  EXPECT_EQ(tunnel.next_frame(), "TCPC.2");

  tunnel.service.close();
  tunnel.link->open("3");
  EXPECT_EQ(tunnel.next_frame(), "TCPC.3");
  EXPECT_THAT(tunnel.client.errors(),
              EndsWith(fmt::format("Не удалось подключиться к локальному порту {}: "
                                   "Connection refused\n",
                                   tunnel.local_port)));
}

TEST(Tcp, AnAnswerDuringAnUploadIsDeliveredBeforeTheOneClose) {
  Tunnel tunnel("TCP");
  Socket local = tunnel.call("1", std::string(32 * MIB, 'x'));
  local.receive();
  // Stopped, the client finds the answer and the failure of its write both waiting.
  tunnel.client.while_stopped([&] {
    local.send("too much");
    local.reset();
  });
  EXPECT_EQ(tunnel.answer("1"), "too much");
  tunnel.link->data("1", "the rest of the upload");
  tunnel.expect_silence();
  EXPECT_EQ(count_occurrences(tunnel.client.errors(), "Ошибка записи в локальное подключение 1: "),
            1);
}

TEST(Tcp, AnIdOpenedAgainIsSafeFromItsOlderConnection) {
  for (const bool closed_between : {false, true}) {
    for (const std::string older_says : {"stale", ""}) {
      Tunnel tunnel("TCP");
      Socket older = tunnel.call("1", "first");
      if (closed_between) {
        tunnel.link->close("1");
      }
      const Socket newer = tunnel.call("1");
      EXPECT_EQ(older.receive_to_end(), "first");
      older.send(older_says);
      older.close();
      tunnel.expect_silence();

      tunnel.link->data("1", "second");
      EXPECT_EQ(newer.receive(), "second");
      newer.send("fresh");
      EXPECT_EQ(tunnel.next_frame(), "MESG.1.5.fresh");
    }
  }
}

TEST(Tcp, TheOlderConnectionGetsNothingEvenIfTheNewerFails) {
  Tunnel tunnel("TCP");
  const Socket older = tunnel.call("1");
  tunnel.service.close();
  tunnel.link->open("1");
  tunnel.link->data("1", "for the new caller's service");
  EXPECT_EQ(tunnel.next_frame(), "TCPC.1");
  EXPECT_EQ(older.receive_to_end(), "");
}

TEST(Tcp, AServerThatStopsReadingHoldsTheServiceBack) {
  Tunnel tunnel("TCP");
  Socket local = tunnel.call("1");
  const std::string download = random_bytes(128 * MIB);
  const std::size_t taken = send_until_held_back(local, download);
  EXPECT_LT(taken, download.size() / 2);
  if (!SANITIZED) {
    EXPECT_LT(tunnel.client.memory_kib("VmHWM"), 32 * 1024);
  }
  local.finish_sending();
  EXPECT_TRUE(tunnel.answer("1") == download.substr(0, taken));

  local = tunnel.call("2");
  send_until_held_back(local, download);
  EXPECT_EQ(tunnel.client.interrupt(), 0);
}

TEST(Tcp, AFailedWriteToTheServerEndsTheSessionButNotItsReader) {
  Tunnel tunnel("TCP");
  // The server reader is kept busy with a write, so that the writer is the one to notice.
  Socket deaf = tunnel.call("1");
  const Socket talker = tunnel.call("2");
  tunnel.link->send(ClientLink::data_frame("1", std::string(32 * MIB, 'x')) + "TCPO.3TCPO.4PONG.");
  deaf.receive();
  tunnel.link->socket().reset();
  talker.send("for a server that has gone");
  tunnel.client.wait_for_errors(
      "Ошибка записи на сервер: Connection reset by peer\nСоединение с сервером потеряно");

  tunnel.service.close();
  deaf.reset();
  tunnel.client.wait_for_errors("Ошибка обработки сообщения: channel closed\n", 2);
  tunnel.reconnect();
}

}  // namespace
}  // namespace quillnest_client::test
