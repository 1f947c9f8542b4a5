#pragma once

#include <atomic>
#include <cstddef>
#include <future>
#include <vector>

#include "platform/descriptor.h"
#include "platform/error.h"
#include "platform/interrupt.h"
#include "runtime/event_loop.h"
#include "runtime/task.h"

namespace quillnest_client {

// The worker threads, each with an event loop: one per processor, two to sixteen. The first loop
// runs the main task and with it the whole tunnel. The others are for background work.
//
// The main thread runs no task, so it is free to answer Ctrl+C whatever the tasks are doing.
class Runtime {
 public:
  // The runtime lives until the process ends, since a worker may be stuck and cannot be waited for.
  static Result<Runtime*> build();

  // Each background loop in turn. Any thread may call it.
  EventLoop& next_background_loop();

  // Runs the main task until it ends or the watch fires, and then drops every task of its loop.
  // Once only, on the main thread.
  void run_main_task(Task<> task, const InterruptWatch& interrupt);

 private:
  Runtime();
  void work(EventLoop& loop);

  std::vector<EventLoop> loops_;
  std::atomic<std::size_t> background_turn_ = 0;
  Descriptor main_task_ended_;  // an eventfd
  std::promise<void> main_loop_dropped_;
};

}  // namespace quillnest_client
