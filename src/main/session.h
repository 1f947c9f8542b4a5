#pragma once

#include <functional>
#include <string>
#include <variant>

#include "main/settings.h"
#include "platform/error.h"
#include "runtime/task.h"

namespace quillnest_client {

// The session was up, and its connection is over.
struct Reconnect {};

// The handshake failed in a way that trying again cannot mend.
struct Fatal {
  std::string message;
};

using SessionOutcome = std::variant<Reconnect, Fatal>;

// One attempt: connects, shakes hands, calls `on_connected`, and forwards until the connection is
// over. An error means that it did not get as far as `on_connected`, and may next time.
Task<Result<SessionOutcome>> run_session(const Settings& settings,
                                         const std::function<void()>& on_connected);

}  // namespace quillnest_client
