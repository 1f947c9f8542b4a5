// Preloaded into the client to make the system hang on demand. While the file named by
// STALL_LOOKUP exists, name lookups wait; while the one named by STALL_DISK exists, writes to
// session files do. A waiting call shows itself by making a file of the same name plus ".reached".

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using Path = std::array<char, PATH_MAX>;

void wait_at(const char* variable) {
  const char* gate = std::getenv(variable);
  if (gate == nullptr || ::access(gate, F_OK) != 0) {
    return;
  }
  Path sign;
  std::snprintf(sign.data(), sign.size(), "%s.reached", gate);
  ::close(::creat(sign.data(), 0600));
  while (::access(gate, F_OK) == 0) {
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

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
  if (is_session_file(fd)) {
    wait_at("STALL_DISK");
  }
  return original<decltype(write)>("write")(fd, buf, n);
}
