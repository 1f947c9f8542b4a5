#include "main/reconnect_loop.h"

#include <algorithm>
#include <exception>

#include "platform/console.h"

namespace quillnest_client {
namespace {

// An exception, as when memory runs out, is a failure like any other.
Task<Result<SessionOutcome>> make_attempt(const ReconnectSteps& steps,
                                          const std::function<void()>& on_connected) {
  try {
    co_return co_await steps.attempt(on_connected);
  } catch (const std::exception& exception) {
    co_return fail("{}", exception.what());
  }
}

}  // namespace

Task<> reconnect_loop(ReconnectSteps steps) {
  constexpr std::chrono::seconds FIRST_RETRY_DELAY{1};
  std::chrono::seconds retry_delay = FIRST_RETRY_DELAY;
  const std::function<void()> on_connected = [&] { retry_delay = FIRST_RETRY_DELAY; };

  while (!steps.interrupted()) {
    const auto outcome = co_await make_attempt(steps, on_connected);
    if (steps.interrupted()) {
      co_return;
    }
    if (!outcome) {
      console::error("Не удалось подключиться: {}", outcome.error());
    } else if (const auto* fatal = std::get_if<Fatal>(&*outcome)) {
      console::error("Фатальная ошибка, остановка: {}", fatal->message);
      co_return;
    } else {
      console::error("Соединение с сервером потеряно, переподключаюсь…");
    }
    console::error("Повтор через {} сек", retry_delay.count());
    co_await steps.pause(retry_delay);
    retry_delay = std::min(2 * retry_delay, MAX_RETRY_DELAY);
  }
}

}  // namespace quillnest_client
