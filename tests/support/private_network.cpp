#include "support/private_network.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/descriptor.h"

namespace quillnest_client::test {
namespace {

// A user other than root may have a network inside a user namespace, and stays who they are there.
bool unshare_as_plain_user() {
  const uid_t user = ::geteuid();
  const gid_t group = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
    return false;
  }
  std::ofstream("/proc/self/setgroups") << "deny";
  std::ofstream("/proc/self/uid_map") << user << ' ' << user << " 1";
  std::ofstream("/proc/self/gid_map") << group << ' ' << group << " 1";
  return true;
}

void bring_loopback_up() {
  const Descriptor socket(::socket(AF_INET, SOCK_DGRAM, 0));
  ifreq request{.ifr_ifrn = {"lo"}};
  request.ifr_flags = IFF_UP;
  if (::ioctl(socket.get(), SIOCSIFFLAGS, &request) != 0) {
    throw std::system_error(errno, std::system_category(), "loopback interface");
  }
}

}  // namespace

void enter_private_network() {
  if (::unshare(CLONE_NEWNET) == 0 || unshare_as_plain_user()) {
    bring_loopback_up();
  } else {
    // A lock on our own executable, held until the process ends.
    ::flock(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC), LOCK_EX);
  }
}

}  // namespace quillnest_client::test
