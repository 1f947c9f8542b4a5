#pragma once

#include <chrono>
#include <functional>

#include "main/session.h"
#include "runtime/task.h"

namespace quillnest_client {

inline constexpr std::chrono::seconds MAX_RETRY_DELAY{30};

// What the loop does between its decisions.
struct ReconnectSteps {
  std::function<Task<Result<SessionOutcome>>(const std::function<void()>& on_connected)> attempt;
  std::function<Task<>(std::chrono::seconds)> pause;
  std::function<bool()> interrupted;
};

// Makes one attempt after another and reports how each ended. The pause between them starts at one
// second, doubles up to MAX_RETRY_DELAY, and starts over with every completed handshake. Returns
// after a fatal outcome, or without a word once interrupted.
Task<> reconnect_loop(ReconnectSteps steps);

}  // namespace quillnest_client
