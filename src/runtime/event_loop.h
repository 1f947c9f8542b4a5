#pragma once

#include <functional>
#include <mutex>

#include "runtime/completion.h"
#include "runtime/task.h"

namespace quillnest_client {

// Runs tasks, one at a time, on the thread that calls `run`.
class EventLoop {
 public:
  // Throws when the system refuses the descriptors that a loop needs.
  EventLoop();
  ~EventLoop() { drop_tasks(); }

  // The loop that runs the calling task.
  static EventLoop& current();

  Task<>::executor_type executor() { return context_.get_executor(); }

  // Returns when no task is left, or after `stop`.
  void run();

  // Destroys every task where it stands, which closes its sockets. Only after `run` has returned.
  void drop_tasks();

  // The remaining three may be called from any thread.

  // A task that ends by an exception, as when memory runs out, is reported; others go on.
  // `on_end` is called either way, on this loop.
  void spawn(Task<> task, std::function<void()> on_end = {});

  void resume(Continuation task);

  void stop() { context_.stop(); }

 private:
  struct Context : boost::asio::io_context {
    using io_context::io_context;
    using io_context::shutdown;
  };

  Context context_;
  std::mutex drop_lock_;  // keeps `resume` out while the tasks are being dropped
};

}  // namespace quillnest_client
