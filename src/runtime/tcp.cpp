#include "runtime/tcp.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <cerrno>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "runtime/blocking.h"
#include "runtime/completion.h"
#include "runtime/event_loop.h"

namespace quillnest_client {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

struct TcpSocket : asio::basic_stream_socket<tcp, Task<>::executor_type> {
  using basic_stream_socket::basic_stream_socket;
};

namespace {

constexpr std::size_t PIECES_PER_WRITE = 64;
constexpr unsigned READS_PER_TURN = 8;

TcpStream split(const std::shared_ptr<TcpSocket>& socket) {
  return {WriteHalf(socket), ReadHalf(socket)};
}

// What is left of a write, as the system wants to see it.
template <typename Piece>
class Unwritten {
 public:
  explicit Unwritten(std::span<const Piece> pieces) : pieces_(pieces) { advance(0); }

  bool empty() const { return pieces_.empty(); }

  // Never waits. Gives the count of bytes taken, or -1 with errno set.
  ssize_t send(int socket) const {
    std::array<iovec, PIECES_PER_WRITE> vectors;
    msghdr message{.msg_iov = vectors.data()};
    std::size_t skip = offset_;
    for (const Piece& piece : pieces_.first(std::min(pieces_.size(), vectors.size()))) {
      vectors[message.msg_iovlen++] = {const_cast<char*>(piece.data()) + skip, piece.size() - skip};
      skip = 0;
    }
    return TEMP_FAILURE_RETRY(::sendmsg(socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL));
  }

  void advance(std::size_t count) {
    offset_ += count;
    while (!pieces_.empty() && offset_ >= pieces_.front().size()) {
      offset_ -= pieces_.front().size();
      pieces_ = pieces_.subspan(1);
    }
  }

 private:
  std::span<const Piece> pieces_;
  std::size_t offset_ = 0;  // into the first piece
};

// Asio's own write would take a trip through the loop even when the socket has room, which it
// nearly always has.
template <typename Piece>
Task<Result<>> write_pieces(TcpSocket& socket, std::span<const Piece> pieces) {
  for (Unwritten<Piece> rest(pieces); !rest.empty();) {
    const ssize_t count = rest.send(socket.native_handle());
    if (count > 0) {
      rest.advance(count);
    } else if (count == 0) {
      co_return fail("write zero");
    } else if (errno != EAGAIN) {
      co_return fail_with_errno(errno);
    } else {
      error_code error;
      co_await socket.async_wait(TcpSocket::wait_write, await_into(error));
      if (error) {
        co_return fail(error);
      }
    }
  }
  co_return success();
}

Result<std::vector<tcp::endpoint>> resolve(std::string_view address) {
  const std::size_t colon = address.rfind(':');
  asio::io_context unused_loop;
  error_code error;
  const auto entries = tcp::resolver(unused_loop)
                           .resolve(address.substr(0, colon), address.substr(colon + 1),
                                    tcp::resolver::numeric_service, error);
  if (error) {
    return fail(error);
  }
  return std::vector<tcp::endpoint>(entries.begin(), entries.end());
}

Task<Result<TcpStream>> connect_to_endpoint(tcp::endpoint endpoint) {
  const auto socket = std::make_shared<TcpSocket>(EventLoop::current().executor());
  error_code error;
  co_await socket->async_connect(endpoint, await_into(error));
  if (error) {
    co_return fail(error);
  }
  co_return split(socket);
}

}  // namespace

Task<Result<std::string_view>> ReadHalf::read_some(std::span<char> room) {
  const auto buffer = asio::buffer(room.data(), room.size());
  error_code error = asio::error::would_block;
  std::size_t count = 0;
  // Behind a full read more is probably waiting. Taking it in the same turn lets the chunks leave
  // in one write, and writes are what a bulk transfer spends its time on.
  if (full_reads_ % READS_PER_TURN != 0) {
    if (!socket_->non_blocking()) {
      socket_->non_blocking(true);
    }
    count = socket_->read_some(buffer, error);
  }
  if (error == asio::error::would_block) {
    count = co_await socket_->async_read_some(buffer, await_into(error));
  }
  if (error && error != asio::error::eof) {
    co_return fail(error);
  }
  full_reads_ = count == room.size() ? full_reads_ + 1 : 0;
  co_return std::string_view(room.data(), count);
}

void ReadHalf::break_off() {
  ::shutdown(socket_->native_handle(), SHUT_RDWR);
}

WriteHalf::~WriteHalf() {
  if (socket_.use_count() > 1) {
    ::shutdown(socket_->native_handle(), SHUT_WR);
  }
}

Task<Result<>> WriteHalf::write_all(std::string_view bytes) {
  const std::span<const std::string_view> one_piece(&bytes, 1);
  co_return co_await write_pieces(*socket_, one_piece);
}

Task<Result<>> WriteHalf::write_all(std::span<const std::string> pieces) {
  return write_pieces(*socket_, pieces);
}

Task<Result<TcpStream>> connect_to(std::string_view address) {
  auto look_up = [address] { return resolve(address); };
  const auto endpoints = co_await run_blocking(look_up);
  if (!endpoints) {
    co_return fail(endpoints.error());
  }
  Error last_error{"no address"};
  for (const tcp::endpoint& endpoint : *endpoints) {
    auto stream = co_await connect_to_endpoint(endpoint);
    if (stream) {
      co_return stream;
    }
    last_error = stream.error();
  }
  co_return fail(last_error);
}

Task<Result<TcpStream>> connect_to_local(std::uint16_t port) {
  return connect_to_endpoint({asio::ip::address_v4::loopback(), port});
}

struct TcpListener::State {
  explicit State(EventLoop& home) : loop(home), acceptor(home.executor()) {}

  EventLoop& loop;
  asio::basic_socket_acceptor<tcp, Task<>::executor_type> acceptor;
  std::uint16_t port = 0;
};

Result<TcpListener> TcpListener::bind(EventLoop& loop, std::uint16_t port, int backlog) {
  const auto state = std::make_shared<State>(loop);
  try {
    state->acceptor.open(tcp::v4());
    state->acceptor.set_option(tcp::acceptor::reuse_address(true));
    state->acceptor.bind({asio::ip::address_v4::loopback(), port});
    state->acceptor.listen(backlog);
    state->port = state->acceptor.local_endpoint().port();
  } catch (const boost::system::system_error& refusal) {
    return fail(refusal.code());
  }
  return TcpListener(state);
}

EventLoop& TcpListener::loop() const {
  return state_->loop;
}

std::uint16_t TcpListener::port() const {
  return state_->port;
}

Task<Result<TcpStream>> TcpListener::accept(EventLoop& home) {
  const auto socket = std::make_shared<TcpSocket>(home.executor());
  error_code error;
  co_await state_->acceptor.async_accept(*socket, await_into(error));
  if (error) {
    co_return fail(error);
  }
  co_return split(socket);
}

}  // namespace quillnest_client
