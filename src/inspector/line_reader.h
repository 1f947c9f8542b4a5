#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/descriptor.h"
#include "platform/error.h"
#include "platform/read_buffer.h"

namespace quillnest_client::inspector {

// Goes through a file line by line, in memory that grows with the longest line only. Reading
// blocks the thread; failures carry the system's text.
class LineReader {
 public:
  static Result<LineReader> open(const std::filesystem::path& path);

  // The next line without its line feed, valid until the next call; nothing after the last. An
  // unfinished line at the end of the file is the last, even if the file then grows.
  Result<std::optional<std::string_view>> next();

 private:
  static constexpr std::size_t INITIAL_BUFFER_BYTES = 128 * 1024;

  explicit LineReader(Descriptor file) : file_(std::move(file)), buffer_(INITIAL_BUFFER_BYTES) {}

  std::string_view unread() const { return {buffer_.room().data() + begin_, end_ - begin_}; }
  Result<> read_more();

  Descriptor file_;
  ReadBuffer buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
};

}  // namespace quillnest_client::inspector
