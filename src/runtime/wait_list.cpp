#include "runtime/wait_list.h"

#include <boost/asio/post.hpp>

namespace quillnest_client {

Task<> WaitList::wait() {
  return suspend([this](Continuation waiter) { waiters_.push_back(std::move(waiter)); });
}

void WaitList::wake_all() {
  for (Continuation& waiter : waiters_) {
    const auto loop = waiter.get_executor();
    boost::asio::post(loop, std::move(waiter));
  }
  waiters_.clear();
}

}  // namespace quillnest_client
