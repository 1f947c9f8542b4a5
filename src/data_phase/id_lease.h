#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "data_phase/outbound_queue.h"
#include "platform/error.h"
#include "runtime/task.h"

// The server may give an id to a new caller while the local service is still answering the last
// one. So a local reader speaks through a lease on its id, which opening the id again revokes.
namespace quillnest_client::data_phase {

class IdLease {
 public:
  IdLease(IdLease&&) noexcept = default;
  ~IdLease();

  const std::string& id() const { return id_; }

  bool is_revoked() const;

  // Waits for room. Fails if by then the lease is revoked or the queue closed.
  Task<Result<>> send(std::string frame) const;

 private:
  friend class IdLeases;

  // The serial number of the lease in force, by id.
  using Holders = std::unordered_map<std::string, std::uint64_t>;

  IdLease(std::string id, std::uint64_t serial, std::shared_ptr<Holders> holders,
          FrameSender queue);

  std::string id_;
  std::uint64_t serial_;
  std::shared_ptr<Holders> holders_;
  FrameSender queue_;
};

// The leases of one session. Those in force stay so after this is gone.
class IdLeases {
 public:
  IdLease grant(const std::string& id, FrameSender queue);

  void revoke(const std::string& id) { holders_->erase(id); }

  // Whether a reader still speaks under the id.
  bool is_held(const std::string& id) const { return holders_->contains(id); }

 private:
  std::shared_ptr<IdLease::Holders> holders_ = std::make_shared<IdLease::Holders>();
  std::uint64_t granted_ = 0;
};

}  // namespace quillnest_client::data_phase
