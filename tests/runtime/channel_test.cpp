#include "runtime/channel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_task.h"

namespace quillnest_client {
namespace {

using Words = Channel<std::string>;
using Log = std::vector<std::string>;

constexpr std::size_t BATCH_SIZE = 4;

Task<> say(Log words, Words::Sender sender, Log& log) {
  for (const std::string& word : words) {
    const auto sent = co_await sender.send(word);
    log.push_back(sent ? "sent " + word : sent.error().message);
  }
}

Task<> receive(int batches, Words::Receiver receiver, Log& log) {
  for (int batch = 0; batch < batches; ++batch) {
    const auto words = co_await receiver.receive_batch(BATCH_SIZE);
    co_await test::let_others_run();
    log.push_back(fmt::format("got [{}]", fmt::join(words, " ")));
  }
}

// Each list of words has a sender of its own.
Log run(const std::vector<Log>& senders, int batches, std::size_t capacity = 2) {
  Log log;
  EventLoop loop;
  {
    auto ends = Words::make(capacity);
    for (const Log& words : senders) {
      loop.spawn(say(words, ends.sender, log));
    }
    loop.spawn(receive(batches, std::move(ends.receiver), log));
  }
  loop.run();
  return log;
}

Log batches_in(Log log) {
  std::erase_if(log, [](const std::string& line) { return !line.starts_with("got"); });
  return log;
}

TEST(Channel, ASenderWaitsUntilTheReceiverIsDoneAndItsReleaseEndsTheChannel) {
  EXPECT_EQ(run({{"1", "2", "3"}}, 3),
            (Log{"sent 1", "sent 2", "got [1 2]", "sent 3", "got [3]", "got []"}));
}

TEST(Channel, ReleasingTheReceiverFailsWaitingAndLaterSends) {
  EXPECT_EQ(run({{"1", "2", "3", "4"}}, 1),
            (Log{"sent 1", "sent 2", "got [1 2]", "channel closed", "channel closed"}));
}

TEST(Channel, ABatchKeepsToItsSizeUnlessOneItemIsLarger) {
  EXPECT_EQ(batches_in(run({{"a", "bcd", "e", "fghijk", "l"}}, 4, 10)),
            (Log{"got [a bcd]", "got [e]", "got [fghijk]", "got [l]"}));
}

TEST(Channel, ABusySenderCannotTakeThePlaceOfOneThatWaits) {
  EXPECT_EQ(batches_in(run({{"1", "2", "3", "4", "5"}, {"a"}, {"b"}}, 4)),
            (Log{"got [1 2]", "got [3 a]", "got [b 4]", "got [5]"}));
}

}  // namespace
}  // namespace quillnest_client
