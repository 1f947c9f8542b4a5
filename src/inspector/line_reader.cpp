#include "inspector/line_reader.h"

#include <cstring>

#include "platform/file.h"

namespace quillnest_client::inspector {

Result<LineReader> LineReader::open(const std::filesystem::path& path) {
  auto file = open_for_reading(path);
  if (!file) {
    return fail(file.error());
  }
  return LineReader(std::move(*file));
}

Result<std::optional<std::string_view>> LineReader::next() {
  std::size_t searched = 0;
  while (true) {
    const std::string_view rest = unread();
    if (const std::size_t length = rest.find('\n', searched); length != std::string_view::npos) {
      begin_ += length + 1;
      return rest.substr(0, length);
    }
    if (at_end_) {
      begin_ = end_;
      return rest.empty() ? std::nullopt : std::optional(rest);
    }
    searched = rest.size();
    if (const auto read = read_more(); !read) {
      return fail(read.error());
    }
  }
}

Result<> LineReader::read_more() {
  std::memmove(buffer_.room().data(), unread().data(), unread().size());
  end_ -= std::exchange(begin_, 0);
  if (end_ == buffer_.room().size()) {
    buffer_.resize(2 * end_);
  }
  const auto count = read_some(file_.get(), buffer_.room().subspan(end_));
  if (!count) {
    return fail(count.error());
  }
  end_ += *count;
  at_end_ = *count == 0;
  return success();
}

}  // namespace quillnest_client::inspector
