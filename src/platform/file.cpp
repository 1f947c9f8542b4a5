#include "platform/file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace quillnest_client {

Result<Descriptor> open_for_reading(const std::filesystem::path& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.is_open()) {
    return fail_with_errno(errno);
  }
  return file;
}

Result<std::size_t> read_some(int descriptor, std::span<char> buffer) {
  const ssize_t count = TEMP_FAILURE_RETRY(::read(descriptor, buffer.data(), buffer.size()));
  if (count < 0) {
    return fail_with_errno(errno);
  }
  return static_cast<std::size_t>(count);
}

Result<std::string> read_file(const std::filesystem::path& path) {
  const auto file = open_for_reading(path);
  if (!file) {
    return fail(file.error());
  }
  std::string content;
  std::array<char, 4096> buffer;
  while (true) {
    const auto count = read_some(file->get(), buffer);
    if (!count) {
      return fail(count.error());
    }
    if (*count == 0) {
      return content;
    }
    content.append(buffer.data(), *count);
  }
}

Result<> write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(::write(descriptor, bytes.data(), bytes.size()));
    if (count > 0) {
      bytes.remove_prefix(count);
    } else if (count == 0) {
      return fail("write zero");
    } else if (errno == EAGAIN) {
      // An inherited stream may have been made non-blocking by whoever else holds it.
      pollfd writable{descriptor, POLLOUT};
      ::poll(&writable, 1, -1);
    } else {
      return fail_with_errno(errno);
    }
  }
  return success();
}

}  // namespace quillnest_client
