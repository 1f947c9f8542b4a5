#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/error.h"
#include "runtime/runtime.h"
#include "runtime/task.h"
#include "runtime/tcp.h"

// The web UI's server: GET only, one request per connection, every page read afresh from the
// session files. It has no login, which is why it listens on the loopback address alone.
namespace quillnest_client::inspector {

// On one of the runtime's background loops.
Result<TcpListener> bind(Runtime& runtime, std::uint16_t port);

// The accept loop, to be spawned on the listener's loop. It never returns.
Task<> serve(Runtime& runtime, TcpListener listener, std::filesystem::path sessions_dir);

}  // namespace quillnest_client::inspector
