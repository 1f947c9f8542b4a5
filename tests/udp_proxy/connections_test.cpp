#include "udp_proxy/connections.h"

#include <gtest/gtest.h>

#include "support/run_task.h"

namespace quillnest_client::udp_proxy {
namespace {

std::shared_ptr<LocalUdpEntry> add(Connections& connections, const std::string& conn_id,
                                   std::uint64_t last_activity_ms) {
  auto entry = connections.insert(conn_id, UdpSocket::bind().value());
  entry->last_activity_ms = last_activity_ms;
  return entry;
}

Task<> sweep_at_the_limit() {
  constexpr std::uint64_t NOW = 1'000'000;
  Connections connections;
  const auto idle = add(connections, "idle", NOW - 60001);
  add(connections, "at the limit", NOW - 60000);
  add(connections, "clock set back", NOW + 1);
  connections.sweep(NOW);
  EXPECT_TRUE(idle->socket.is_closed());
  EXPECT_FALSE(connections.find("idle"));
  EXPECT_TRUE(connections.find("at the limit"));
  EXPECT_TRUE(connections.find("clock set back"));
  co_return;
}

TEST(IdleSweep, RemovesWhatHasBeenIdleForMoreThanAMinute) {
  testing::internal::CaptureStderr();
  test::run_task(sweep_at_the_limit());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "UDP: connId=idle закрыт по idle-таймауту\n");
}

Task<> outlive_two_sweeps() {
  const auto connections = std::make_shared<Connections>();
  spawn(idle_sweeper_task(connections, std::chrono::milliseconds(1)));
  add(*connections, "busy", unix_time_ms());
  for (int sweep = 0; sweep < 2; ++sweep) {
    const auto entry = add(*connections, "idle", unix_time_ms() - 61000);
    std::string room(1, '\0');
    EXPECT_FALSE(co_await entry->socket.receive(room));
  }
  EXPECT_TRUE(connections->find("busy"));
}

TEST(IdleSweep, TheSweeperWakesTheReadersThatItEndsAndEndsWithItsMap) {
  test::run_task(outlive_two_sweeps());
}

}  // namespace
}  // namespace quillnest_client::udp_proxy
