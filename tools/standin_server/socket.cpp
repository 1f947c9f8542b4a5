#include "standin_server/socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace quillnest_client::standin {
namespace {

using Room = std::array<char, 65536>;

template <typename Number>
Number checked(Number result, std::string_view call) {
  if (result < 0) {
    const int error = errno == EAGAIN ? ETIMEDOUT : errno;
    throw std::system_error(error, std::system_category(), std::string(call));
  }
  return result;
}

bool peer_has_gone(ssize_t result) {
  return result < 0 && (errno == ECONNRESET || errno == EPIPE);
}

struct Address {
  sockaddr_in in;
  socklen_t size = sizeof in;

  explicit Address(std::uint16_t port = 0) : in{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}} {}

  sockaddr* get() { return reinterpret_cast<sockaddr*>(&in); }
  std::uint16_t port() const { return ntohs(in.sin_port); }
};

void bind_to(int socket, std::uint16_t port) {
  const std::string call = "bind to port " + std::to_string(port);
  Address address(port);
  checked(::bind(socket, address.get(), address.size), call);
}

}  // namespace

Socket::Socket(int descriptor) : descriptor_(checked(descriptor, "socket")) {}

template <typename T>
void Socket::set_option(int level, int name, T value) const {
  checked(::setsockopt(descriptor(), level, name, &value, sizeof value), "setsockopt");
}

Socket Socket::listen(std::uint16_t port) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  socket.set_option(SOL_SOCKET, SO_REUSEADDR, 1);
  socket.set_option(IPPROTO_TCP, TCP_NODELAY, 1);
  bind_to(socket.descriptor(), port);
  checked(::listen(socket.descriptor(), SOMAXCONN), "listen");
  return socket;
}

Socket Socket::connect(std::uint16_t port) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  socket.set_option(IPPROTO_TCP, TCP_NODELAY, 1);
  Address address(port);
  checked(::connect(socket.descriptor(), address.get(), address.size), "connect");
  return socket;
}

Socket Socket::bind_udp(std::uint16_t port) {
  Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  bind_to(socket.descriptor(), port);
  return socket;
}

std::uint16_t Socket::port() const {
  Address address;
  checked(::getsockname(descriptor(), address.get(), &address.size), "getsockname");
  return address.port();
}

Socket Socket::with_patience(std::chrono::seconds patience) && {
  set_option(SOL_SOCKET, SO_RCVTIMEO, timeval{patience.count()});
  set_option(SOL_SOCKET, SO_SNDTIMEO, timeval{patience.count()});
  return std::move(*this);
}

Socket Socket::accept() const {
  const auto accepted = TEMP_FAILURE_RETRY(::accept4(descriptor(), nullptr, nullptr, SOCK_CLOEXEC));
  return Socket(static_cast<int>(checked(accepted, "accept")));
}

bool Socket::send(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t count =
        TEMP_FAILURE_RETRY(::send(descriptor(), bytes.data(), bytes.size(), MSG_NOSIGNAL));
    if (peer_has_gone(count)) {
      return false;
    }
    bytes.remove_prefix(checked(count, "send"));
  }
  return true;
}

std::string_view Socket::receive(std::span<char> room) const {
  const ssize_t count = TEMP_FAILURE_RETRY(::recv(descriptor(), room.data(), room.size(), 0));
  if (peer_has_gone(count)) {
    return {};
  }
  return {room.data(), static_cast<std::size_t>(checked(count, "recv"))};
}

std::string Socket::receive() const {
  Room room;
  return std::string(receive(room));
}

std::string Socket::receive_exactly(std::size_t count) const {
  std::string bytes;
  Room room;
  while (bytes.size() < count) {
    const auto more = receive(std::span(room).first(std::min(room.size(), count - bytes.size())));
    if (more.empty()) {
      break;
    }
    bytes += more;
  }
  return bytes;
}

std::string Socket::receive_to_end() const {
  return receive_exactly(std::string::npos);
}

bool Socket::has_input() const {
  char first = 0;
  return ::recv(descriptor(), &first, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void Socket::send_to(std::uint16_t port, std::string_view datagram) const {
  Address address(port);
  ::sendto(descriptor(), datagram.data(), datagram.size(), MSG_NOSIGNAL, address.get(),
           address.size);
}

std::optional<Datagram> Socket::receive_datagram() const {
  Room room;
  Address source;
  const ssize_t count = TEMP_FAILURE_RETRY(
      ::recvfrom(descriptor(), room.data(), room.size(), 0, source.get(), &source.size));
  // An empty datagram has a source; the wake-up after a shutdown has none.
  if (checked(count, "recvfrom") == 0 && source.port() == 0) {
    return std::nullopt;
  }
  return Datagram{std::string(room.data(), count), source.port()};
}

void Socket::finish_sending() const {
  ::shutdown(descriptor(), SHUT_WR);
}

void Socket::shut_down() const {
  ::shutdown(descriptor(), SHUT_RDWR);
}

void Socket::reset() {
  set_option(SOL_SOCKET, SO_LINGER, linger{1, 0});
  close();
}

}  // namespace quillnest_client::standin
