#pragma once

#include <utility>

#include "runtime/event_loop.h"
#include "runtime/task.h"

namespace quillnest_client::test {

// Runs the task, and all that it spawns, to their ends on the calling thread.
inline void run_task(Task<> task) {
  EventLoop loop;
  loop.spawn(std::move(task));
  loop.run();
}

// Lets the other tasks run until they wait.
inline Task<> let_others_run() {
  return sleep_for(std::chrono::milliseconds(0));
}

}  // namespace quillnest_client::test
