#include "runtime/channel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_task.h"

namespace quillnest_client {
namespace {

using Numbers = Channel<int>;
using Log = std::vector<std::string>;

Task<> count_to(int last, Numbers::Sender sender, Log& log) {
  for (int number = 1; number <= last; ++number) {
    const auto sent = co_await sender.send(number);
    log.push_back(sent ? fmt::format("sent {}", number) : sent.error().message);
  }
}

Task<> receive(int batches, Numbers::Receiver receiver, Log& log) {
  for (int batch = 0; batch < batches; ++batch) {
    const auto numbers = co_await receiver.receive_all();
    co_await test::let_others_run();
    log.push_back(fmt::format("got [{}]", fmt::join(numbers, " ")));
  }
}

Log run(int numbers, int batches) {
  Log log;
  EventLoop loop;
  auto ends = Numbers::make(2);
  loop.spawn(count_to(numbers, std::move(ends.sender), log));
  loop.spawn(receive(batches, std::move(ends.receiver), log));
  loop.run();
  return log;
}

TEST(Channel, ASenderWaitsUntilTheReceiverIsDoneAndItsReleaseEndsTheChannel) {
  EXPECT_EQ(run(3, 3), (Log{"sent 1", "sent 2", "got [1 2]", "sent 3", "got [3]", "got []"}));
}

TEST(Channel, ReleasingTheReceiverFailsWaitingAndLaterSends) {
  EXPECT_EQ(run(4, 1), (Log{"sent 1", "sent 2", "got [1 2]", "channel closed", "channel closed"}));
}

}  // namespace
}  // namespace quillnest_client
