#include "main/reconnect_loop.h"

#include <new>
#include <vector>

#include <gmock/gmock.h>

#include "support/run_task.h"

namespace quillnest_client {
namespace {

// "x" fails, "m" runs out of memory, "o" connects and is lost, "!" is fatal.
Task<Result<SessionOutcome>> act(char step, const std::function<void()>& on_connected) {
  if (step == 'x') {
    co_return fail("no");
  }
  if (step == 'm') {
    throw std::bad_alloc();
  }
  if (step == '!') {
    co_return Fatal{"never"};
  }
  on_connected();
  co_return Reconnect{};
}

TEST(ReconnectLoop, ThePauseDoublesUpToThirtySecondsAndAHandshakeResetsIt) {
  const char* script = "xxxxxxxoxmoo!";
  std::vector<long> pauses;
  const ReconnectSteps steps{
      .attempt = [&](const auto& on_connected) { return act(*script++, on_connected); },
      .pause =
          [&](std::chrono::seconds delay) {
            pauses.push_back(delay.count());
            return test::let_others_run();
          },
      .interrupted = [] { return false; },
  };
  testing::internal::CaptureStderr();
  test::run_task(reconnect_loop(steps));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::AllOf(testing::HasSubstr("Повтор через 30 сек\n"),
                             testing::HasSubstr(
                                 "Не удалось подключиться: std::bad_alloc\nПовтор через 4 сек\n")));
  EXPECT_THAT(pauses, testing::ElementsAre(1, 2, 4, 8, 16, 30, 30, 1, 2, 4, 1, 1));
}

}  // namespace
}  // namespace quillnest_client
