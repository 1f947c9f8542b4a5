#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace quillnest_client {

// Room to read into. It is not cleared, so the system backs only the pages that reads have reached:
// thousands of quiet connections cost little.
class ReadBuffer {
 public:
  explicit ReadBuffer(std::size_t size)
      : bytes_(std::make_unique_for_overwrite<char[]>(size)), size_(size) {}

  std::span<char> room() { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

}  // namespace quillnest_client
