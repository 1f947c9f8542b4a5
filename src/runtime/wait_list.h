#pragma once

#include <vector>

#include "runtime/completion.h"
#include "runtime/task.h"

namespace quillnest_client {

// A condition variable for the tasks of one loop. Other tasks may run between the wake-up and the
// waiter's turn, so a waiter tests its condition in a loop.
class WaitList {
 public:
  Task<> wait();

  // The waiters go on in the order in which they came, once the caller next waits.
  void wake_all();

 private:
  std::vector<Continuation> waiters_;
};

}  // namespace quillnest_client
