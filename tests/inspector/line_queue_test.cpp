#include "inspector/line_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "support/wait_until.h"

namespace quillnest_client::inspector {
namespace {

TEST(LineQueue, AtItsLimitTheRecordingEndsButWhatWasQueuedIsWritten) {
  std::array<int, 2> pipe{};
  ASSERT_EQ(::pipe(pipe.data()), 0);
  const Descriptor slow_disk(pipe[0]);
  const std::string large(1'000'000, 'x');  // more than a pipe takes
  testing::internal::CaptureStderr();
  const auto queue = LineQueue::start(Descriptor(pipe[1]), large.size() + 10);
  for (const char* line : {large.c_str(), "fits\n", "too much\n", "end\n", "too much\n"}) {
    queue->send(line);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "inspector: ошибка записи события: очередь переполнена\n");

  std::string written;
  std::array<char, 4096> room{};
  while (const std::size_t count = read_some(slow_disk.get(), room).value()) {
    written.append(room.data(), count);
  }
  EXPECT_TRUE(written == large + "fits\n");
}

TEST(LineQueue, AFailedWriteOfTheLastLineIsReported) {
  testing::internal::CaptureStderr();
  LineQueue::start(Descriptor(::open("/dev/full", O_WRONLY)))->send("last\n");
  wait_for_queued_lines(test::PATIENCE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "inspector: ошибка записи события: No space left on device\n");
}

}  // namespace
}  // namespace quillnest_client::inspector
