#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/descriptor.h"
#include "platform/error.h"

namespace quillnest_client::inspector {

inline constexpr std::size_t MAX_QUEUED_BYTES = 512 * 1024 * 1024;

// The way from the tunnel to a session file. A thread of its own writes the lines, in order and as
// soon as it can, so that sending never waits for the disk.
//
// A failed write or a full queue is reported, once, and no later line is accepted. After a full
// queue the lines already accepted are still written, as they are when the LineQueue is released.
class LineQueue {
 public:
  static Result<LineQueue> start(Descriptor file, std::size_t max_bytes = MAX_QUEUED_BYTES);

  LineQueue(LineQueue&&) noexcept = default;
  ~LineQueue();

  void send(std::string line) const;

  struct State;

 private:
  explicit LineQueue(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

// Blocks until no queue of the process has a line left to write, but no longer than `patience`.
void wait_for_queued_lines(std::chrono::milliseconds patience);

}  // namespace quillnest_client::inspector
