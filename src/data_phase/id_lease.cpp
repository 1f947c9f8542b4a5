#include "data_phase/id_lease.h"

#include <utility>

namespace quillnest_client::data_phase {

IdLease::IdLease(std::string id, std::uint64_t serial, std::shared_ptr<Holders> holders,
                 FrameSender queue)
    : id_(std::move(id)), serial_(serial), holders_(std::move(holders)), queue_(std::move(queue)) {}

IdLease::~IdLease() {
  if (holders_ && !is_revoked()) {
    holders_->erase(id_);
  }
}

bool IdLease::is_revoked() const {
  const auto holder = holders_->find(id_);
  return holder == holders_->end() || holder->second != serial_;
}

Task<Result<>> IdLease::send(std::string frame) const {
  auto place = co_await queue_.reserve();
  if (is_revoked()) {
    co_return fail("lease revoked");
  }
  co_return std::move(place).fill(std::move(frame));
}

IdLease IdLeases::grant(const std::string& id, FrameSender queue) {
  holders_->insert_or_assign(id, ++granted_);
  return {id, granted_, holders_, std::move(queue)};
}

}  // namespace quillnest_client::data_phase
