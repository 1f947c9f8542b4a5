#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <span>
#include <utility>

namespace quillnest_client {

// Room to read into. It is not cleared, so the system backs only the pages that reads have reached:
// thousands of quiet connections cost little.
class ReadBuffer {
 public:
  explicit ReadBuffer(std::size_t size) { resize(size); }
  ReadBuffer(ReadBuffer&& other) noexcept : room_(std::exchange(other.room_, {})) {}
  ~ReadBuffer() { std::free(room_.data()); }

  std::span<char> room() const { return room_; }

  // Keeps the bytes that fit. A large buffer grows by remapping its pages, without a second copy.
  void resize(std::size_t size) {
    void* const bytes = std::realloc(room_.data(), size);
    if (bytes == nullptr) {
      throw std::bad_alloc();
    }
    room_ = {static_cast<char*>(bytes), size};
  }

 private:
  std::span<char> room_;
};

}  // namespace quillnest_client
