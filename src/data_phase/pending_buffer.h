#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/read_buffer.h"

namespace quillnest_client::data_phase {

inline constexpr std::size_t SERVER_READ_CHUNK = 65536;

// The bytes received from the server and not yet consumed by a frame. Reads land here directly and
// frames are consumed by offset, so most payloads are never copied.
class PendingBuffer {
 public:
  // SERVER_READ_CHUNK bytes behind those pending. Ends the validity of earlier views.
  std::span<char> room();

  // The first `count` bytes of `room` have been filled.
  void commit(std::size_t count) { end_ += count; }

  std::string_view bytes() const { return {storage_.room().data() + start_, end_ - start_}; }

  // Views of the consumed bytes stay valid until the next `room`.
  void consume(std::size_t count) { start_ += count; }

 private:
  static constexpr std::size_t USUAL_CAPACITY = 4 * SERVER_READ_CHUNK;

  ReadBuffer storage_{USUAL_CAPACITY};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace quillnest_client::data_phase
