#include "end_to_end/harness.h"

namespace quillnest_client::test {
namespace {

std::uint16_t source_port_of(Tunnel& tunnel, std::string_view id, std::string_view payload) {
  tunnel.link->data(id, payload);
  const auto datagram = tunnel.service.receive_datagram().value();
  EXPECT_EQ(datagram.bytes, payload);
  return datagram.source_port;
}

TEST(Udp, EveryIdHasASocketOfItsOwn) {
  Tunnel tunnel("UDP");
  const std::uint16_t seven = source_port_of(tunnel, "7", "a");
  const std::uint16_t other = source_port_of(tunnel, "07", "");
  const std::uint16_t nameless = source_port_of(tunnel, "", "bc");
  EXPECT_EQ(source_port_of(tunnel, "7", "d"), seven);

  Socket::bind_udp().send_to(seven, "from a stranger");
  const std::tuple<std::uint16_t, std::string, std::string> replies[] = {
      {seven, "", "MESG.7.0."}, {other, "reply", "MESG.07.5.reply"}, {nameless, "x", "MESG..1.x"}};
  for (const auto& [port, reply, frame] : replies) {
    tunnel.service.send_to(port, reply);
    EXPECT_EQ(tunnel.next_frame(), frame);
  }
  EXPECT_THAT(tunnel.client.output(), EndsWith("Передано байт: 4\x1b[K\nПринято байт: 6\x1b[K\n"));
  EXPECT_EQ(count_occurrences(tunnel.client.output(), "\x1b[2A"), 7);
}

TEST(Udp, AFailedSendEndsTheSocketAndTheNextDatagramGetsANewOne) {
  Tunnel tunnel("UDP");
  const std::size_t at_start = tunnel.client.open_descriptors();
  source_port_of(tunnel, "1", "small");
  tunnel.link->data("1", std::string(65508, 'x'));
  tunnel.expect_silence();
  EXPECT_EQ(tunnel.client.open_descriptors(), at_start);

  tunnel.service.send_to(source_port_of(tunnel, "1", "again"), "reply");
  EXPECT_EQ(tunnel.next_frame(), "MESG.1.5.reply");
  EXPECT_EQ(tunnel.client.errors(),
            fmt::format("Ошибка отправки в локальный UDP-порт {} (connId=1): Message too long\n",
                        tunnel.local_port));
}

TEST(Udp, ARefusalIsReportedAndTheIdRecovers) {
  Tunnel tunnel("UDP");
  tunnel.service.close();
  tunnel.link->data("1", "anyone?");
  tunnel.client.wait_for_errors("Ошибка чтения локального UDP-сокета 1: Connection refused\n");

  tunnel.service = bind_udp_patiently(tunnel.local_port);
  tunnel.service.send_to(source_port_of(tunnel, "1", "now?"), "yes");
  EXPECT_EQ(tunnel.next_frame(), "MESG.1.3.yes");
}

TEST(Udp, ADatagramInEitherDirectionKeepsAnIdFromTheSweep) {
  const Gate a_minute_later("STALL_CLOCK");
  Tunnel tunnel("UDP", {}, {.environment = a_minute_later.environment()});
  const std::size_t at_start = tunnel.client.open_descriptors();
  source_port_of(tunnel, "idle", "");
  source_port_of(tunnel, "asks", "");
  const std::uint16_t listens = source_port_of(tunnel, "listens", "");

  a_minute_later.close();
  source_port_of(tunnel, "asks", "");
  tunnel.service.send_to(listens, "");
  tunnel.next_frame();
  tunnel.client.wait_for_errors("idle-таймауту");
  tunnel.expect_silence();
  EXPECT_EQ(tunnel.client.errors(), "UDP: connId=idle закрыт по idle-таймауту\n");
  EXPECT_EQ(tunnel.client.open_descriptors(), at_start + 2);
}

}  // namespace
}  // namespace quillnest_client::test
