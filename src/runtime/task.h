#pragma once

#include <chrono>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

namespace quillnest_client {

// A coroutine that does nothing until it is awaited or spawned. It stays on one event loop, and
// the tasks of a loop take turns only where they wait, so they share data without locks.
//
// A task that is spawned must take what it owns by value. One that is awaited may borrow from its
// caller. GCC 12 can destroy a capturing lambda or a braced aggregate twice when it is made inside
// a co_await expression: give such a value a name first.
template <typename T = void>
using Task = boost::asio::awaitable<T, boost::asio::io_context::executor_type>;

// Starts a task on the caller's loop, once the caller next waits. Nobody waits for it.
void spawn(Task<> task);

// Spawns both, in this order, and returns when either has ended. The other one runs on.
Task<> spawn_and_wait_for_first(Task<> one, Task<> other);

Task<> sleep_for(std::chrono::milliseconds duration);

}  // namespace quillnest_client
