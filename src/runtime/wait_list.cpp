#include "runtime/wait_list.h"

#include <boost/asio/post.hpp>

namespace quillnest_client {

Task<> WaitList::wait() {
  return suspend([this](Continuation waiter) { waiters_.push_back(std::move(waiter)); });
}

std::size_t WaitList::wake(std::size_t count) {
  std::size_t woken = 0;
  for (; woken < count && !waiters_.empty(); ++woken) {
    const auto loop = waiters_.front().get_executor();
    boost::asio::post(loop, std::move(waiters_.front()));
    waiters_.pop_front();
  }
  return woken;
}

}  // namespace quillnest_client
