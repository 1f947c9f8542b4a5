// Preloaded into the client to make the system hang on demand. While the file named by
// STALL_LOOKUP exists, name lookups wait; while the one named by STALL_DISK exists, writes to
// session files do. A waiting call shows itself by making a file of the same name plus ".reached".
// While the file named by STALL_CLOCK exists, the wall clock is a minute ahead.

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

using Path = std::array<char, PATH_MAX>;

bool is_closed(const char* variable) {
  const char* gate = std::getenv(variable);
  return gate != nullptr && ::access(gate, F_OK) == 0;
}

void wait_at(const char* variable) {
  if (!is_closed(variable)) {
    return;
  }
  Path sign;
  std::snprintf(sign.data(), sign.size(), "%s.reached", std::getenv(variable));
  ::close(::creat(sign.data(), 0600));
  while (is_closed(variable)) {
    ::usleep(1000);
  }
}

bool is_session_file(int descriptor) {
  Path link;
  Path target{};
  std::snprintf(link.data(), link.size(), "/proc/self/fd/%d", descriptor);
  return ::readlink(link.data(), target.data(), target.size() - 1) > 0 &&
         std::string_view(target.data()).ends_with(".jsonl");
}

template <typename Function>
Function* original(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* req,
                           addrinfo** pai) {
  wait_at("STALL_LOOKUP");
  return original<decltype(getaddrinfo)>("getaddrinfo")(name, service, req, pai);
}

extern "C" int clock_gettime(clockid_t clock_id, timespec* tp) noexcept {
  const auto result = static_cast<int>(::syscall(SYS_clock_gettime, clock_id, tp));
  if (clock_id == CLOCK_REALTIME && is_closed("STALL_CLOCK")) {
    tp->tv_sec += 60;
  }
  return result;
}

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
  if (is_session_file(fd)) {
    wait_at("STALL_DISK");
  }
  return original<decltype(write)>("write")(fd, buf, n);
}
