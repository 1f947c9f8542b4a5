#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/file.h"

namespace quillnest_client::console {
namespace {

constexpr std::chrono::milliseconds FAREWELL_PATIENCE{500};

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

void print_farewell(std::string_view line) try {
  // No lock: its holder may be stuck on standard error.
  std::packaged_task<void()> writing(
      [text = fmt::format("{}\n", line)] { write_all(STDOUT_FILENO, text); });
  const std::future<void> printed = writing.get_future();
  std::thread(std::move(writing)).detach();
  printed.wait_for(FAREWELL_PATIENCE);
} catch (const std::system_error&) {
  print("{}", line);  // no thread is to be had
}

}  // namespace quillnest_client::console
