#include "data_phase/server_connection.h"

#include <atomic>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "support/run_task.h"
#include "support/sockets.h"
#include "support/wait_until.h"

namespace quillnest_client::data_phase {
namespace {

// A queue of these is far more than the system buffers.
constexpr std::size_t FRAME_BYTES = 128 * 1024;

using Flag = std::atomic<bool>;

ParseResult parse_without_tags(std::string_view bytes) {
  return try_parse(bytes, {});
}

Task<Result<>> raise_flag(Flag*& flag, const ServerMessage& /*message*/) {
  *flag = true;
  co_return success();
}

Task<> run_with_full_queue(std::uint16_t port, Flag& handled) {
  auto server = co_await connect_to_local(port);
  OutboundQueue queue = make_outbound_queue();
  const std::string frame(FRAME_BYTES, 'x');
  for (std::size_t i = 0; i < OUTBOUND_QUEUE_CAPACITY; ++i) {
    co_await queue.sender.send(frame);
  }
  Mode mode(parse_without_tags, raise_flag, &handled);
  co_await run(std::move(server.value()), std::move(queue), std::move(mode));
}

TEST(ServerConnection, APingWaitsForAFewFramesToLeaveAndNotForTheWholeQueue) {
  const test::Socket listener = test::listen_patiently();
  Flag handled = false;
  const auto client = std::async(
      std::launch::async, [&] { test::run_task(run_with_full_queue(listener.port(), handled)); });
  const test::Socket server = listener.accept();
  server.send("PING.MESG.1.1.x");
  server.receive_exactly(4 * FRAME_BYTES);
  EXPECT_NO_THROW(test::wait_until("the frame behind the ping", [&] { return handled.load(); }));
  EXPECT_TRUE(
      server.receive_exactly((OUTBOUND_QUEUE_CAPACITY - 4) * FRAME_BYTES + 4).ends_with("xPONG"));
  server.finish_sending();
}

}  // namespace
}  // namespace quillnest_client::data_phase
