#include "runtime/task.h"

#include <memory>

#include <boost/asio/steady_timer.hpp>

#include "runtime/completion.h"
#include "runtime/event_loop.h"
#include "runtime/wait_list.h"

namespace quillnest_client {

void spawn(Task<> task) {
  EventLoop::current().spawn(std::move(task));
}

Task<> spawn_and_wait_for_first(Task<> one, Task<> other) {
  const auto first_end = std::make_shared<WaitList>();
  const auto wake = [first_end] { first_end->wake_all(); };
  EventLoop::current().spawn(std::move(one), wake);
  EventLoop::current().spawn(std::move(other), wake);
  co_await first_end->wait();
}

Task<> sleep_for(std::chrono::milliseconds duration) {
  boost::asio::steady_timer timer(EventLoop::current().executor(), duration);
  co_await timer.async_wait(AWAIT);
}

}  // namespace quillnest_client
