#include "data_phase/pending_buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quillnest_client::data_phase {

std::span<char> PendingBuffer::room() {
  const std::string_view pending = bytes();
  const std::size_t capacity = storage_.room().size();
  const std::size_t fitting =
      std::max(USUAL_CAPACITY, std::bit_ceil(pending.size() + SERVER_READ_CHUNK));

  if (fitting != capacity || pending.empty() || end_ + SERVER_READ_CHUNK > capacity) {
    std::memmove(storage_.room().data(), pending.data(), pending.size());
    start_ = 0;
    end_ = pending.size();
  }
  // Grows for a large frame, and gives the memory back after it.
  if (fitting != capacity) {
    storage_.resize(fitting);
  }
  return storage_.room().subspan(end_, SERVER_READ_CHUNK);
}

}  // namespace quillnest_client::data_phase
