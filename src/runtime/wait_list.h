#pragma once

#include <cstddef>
#include <deque>

#include "runtime/completion.h"
#include "runtime/task.h"

namespace quillnest_client {

// A condition variable for the tasks of one loop. Other tasks may run between the wake-up and the
// waiter's turn, so a waiter tests its condition in a loop, unless the waker keeps it true.
class WaitList {
 public:
  Task<> wait();

  // The waiters go on in the order in which they came, once the caller next waits.
  void wake_all() { wake(waiters_.size()); }

  // The same for the first `count` of them. Gives how many there were.
  std::size_t wake(std::size_t count);

 private:
  std::deque<Continuation> waiters_;
};

}  // namespace quillnest_client
