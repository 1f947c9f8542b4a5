#include "runtime/udp.h"

#include <boost/asio/ip/udp.hpp>

#include "runtime/completion.h"
#include "runtime/event_loop.h"

namespace quillnest_client {

namespace asio = boost::asio;
using asio::ip::udp;
using boost::system::error_code;

struct UdpSocket::Socket : asio::basic_datagram_socket<udp, Task<>::executor_type> {
  using basic_datagram_socket::basic_datagram_socket;
};

UdpSocket::UdpSocket(std::unique_ptr<Socket> socket) : socket_(std::move(socket)) {}
UdpSocket::UdpSocket(UdpSocket&&) noexcept = default;
UdpSocket::~UdpSocket() = default;

Result<UdpSocket> UdpSocket::bind() {
  auto socket = std::make_unique<Socket>(EventLoop::current().executor());
  error_code error;
  if (socket->open(udp::v4(), error) || socket->bind({udp::v4(), 0}, error)) {
    return fail(error);
  }
  return UdpSocket(std::move(socket));
}

Result<> UdpSocket::connect_to_local(std::uint16_t port) {
  error_code error;
  if (socket_->connect({asio::ip::address_v4::loopback(), port}, error)) {
    return fail(error);
  }
  return success();
}

Task<Result<>> UdpSocket::send(std::string_view datagram) {
  error_code error;
  co_await socket_->async_send(asio::buffer(datagram), await_into(error));
  if (error) {
    co_return fail(error);
  }
  co_return success();
}

Task<Result<std::string_view>> UdpSocket::receive(std::span<char> room) {
  error_code error;
  const std::size_t count =
      co_await socket_->async_receive(asio::buffer(room.data(), room.size()), await_into(error));
  if (error) {
    co_return fail(error);
  }
  co_return std::string_view(room.data(), count);
}

void UdpSocket::close() {
  error_code ignored;
  socket_->close(ignored);
}

bool UdpSocket::is_closed() const {
  return !socket_->is_open();
}

}  // namespace quillnest_client
