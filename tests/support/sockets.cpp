#include "support/sockets.h"

#include <sys/socket.h>

#include "support/wait_until.h"

namespace quillnest_client::test {

Socket listen_patiently(std::uint16_t port) {
  return Socket::listen(port).with_patience(PATIENCE);
}

Socket bind_udp_patiently(std::uint16_t port) {
  return Socket::bind_udp(port).with_patience(PATIENCE);
}

std::size_t send_until_held_back(const Socket& socket, std::string_view bytes) {
  const timeval a_while{.tv_usec = 500'000};
  ::setsockopt(socket.descriptor(), SOL_SOCKET, SO_SNDTIMEO, &a_while, sizeof a_while);
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    const ssize_t count = ::send(socket.descriptor(), &bytes[taken], bytes.size() - taken, 0);
    if (count <= 0) {
      break;
    }
    taken += count;
  }
  return taken;
}

}  // namespace quillnest_client::test
