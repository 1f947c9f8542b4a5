#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <mutex>

#include "platform/file.h"

namespace quillnest_client::console {
namespace {

constexpr int FAREWELL_PATIENCE_MS = 100;

// One lock for both streams, since they often lead to the same place.
std::mutex print_lock;

}  // namespace

void prepare() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // The number of a closed stream would go to the next socket, which would then get our lines.
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) < 0) {
      ::open("/dev/null", O_RDWR);
    }
  }
}

bool output_is_terminal() {
  return ::isatty(STDOUT_FILENO) != 0;
}

void print_line(int descriptor, fmt::string_view format, fmt::format_args args) {
  fmt::memory_buffer line;
  fmt::vformat_to(fmt::appender(line), format, args);
  line.push_back('\n');
  const std::lock_guard lock(print_lock);
  write_all(descriptor, {line.data(), line.size()});
}

void print_farewell(std::string_view line) {
  // No lock: its holder may be stuck on the very output that is tested here.
  pollfd output{STDOUT_FILENO, POLLOUT};
  if (::poll(&output, 1, FAREWELL_PATIENCE_MS) > 0) {
    write_all(STDOUT_FILENO, fmt::format("{}\n", line));
  }
}

}  // namespace quillnest_client::console
