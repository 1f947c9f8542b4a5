#pragma once

#include <functional>
#include <utility>

#include "platform/error.h"
#include "runtime/task.h"

namespace quillnest_client {

// Runs `work` off the event loop and waits for it, so it may borrow from the calling task.
//
// Such work (a name lookup, a new session file, a page, a body's rules) can take long or hang, so
// each piece gets a thread of its own: none ever queues behind another. Fails when there is no
// thread to be had, or when the work throws, as it does when memory runs out.
Task<Result<>> run_on_own_thread(std::function<void()> work);

// The same for work that gives a Result.
template <typename Work>
Task<std::invoke_result_t<Work&>> run_blocking(Work& work) {
  std::invoke_result_t<Work&> result = fail(Error{});
  const std::function<void()> keep_result = [&] { result = work(); };
  if (const auto ran = co_await run_on_own_thread(keep_result); !ran) {
    co_return fail(ran.error());
  }
  co_return result;
}

}  // namespace quillnest_client
