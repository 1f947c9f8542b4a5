#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "runtime/task.h"

// TCP without time-outs and without socket options. A connection belongs to one loop, and each of
// its halves to one task at a time. Failures carry the system's text.
namespace quillnest_client {

class EventLoop;
struct TcpSocket;

class ReadHalf {
 public:
  explicit ReadHalf(std::shared_ptr<TcpSocket> socket) : socket_(std::move(socket)) {}
  ReadHalf(ReadHalf&&) noexcept = default;

  // One read. Gives the part of `room` that it filled, which is empty at the end of the stream.
  // While reads come back full, a few follow one another before other tasks get a turn.
  Task<Result<std::string_view>> read_some(std::span<char> room);

  // Ends both directions, for a reader that gives up. A peer that is left unheard may stop reading
  // too, and a write on the other half would then wait for ever; this fails it instead.
  void break_off();

 private:
  std::shared_ptr<TcpSocket> socket_;
  unsigned full_reads_ = 0;  // in a row
};

// Releasing it shuts the sending direction down: the peer reads the end of its input.
class WriteHalf {
 public:
  explicit WriteHalf(std::shared_ptr<TcpSocket> socket) : socket_(std::move(socket)) {}
  WriteHalf(WriteHalf&&) noexcept = default;
  ~WriteHalf();

  // Returns once the system has taken every byte; other tasks get a turn only if it has to wait.
  Task<Result<>> write_all(std::string_view bytes);

  // The same for several pieces, in as few system calls as possible.
  Task<Result<>> write_all(std::span<const std::string> pieces);

 private:
  std::shared_ptr<TcpSocket> socket_;
};

// The connection closes when both halves have been released.
struct TcpStream {
  WriteHalf writer;  // released last, so that a whole stream just closes
  ReadHalf reader;
};

// Looks up "host:port" off the loop and tries its addresses in order.
Task<Result<TcpStream>> connect_to(std::string_view address);

// To 127.0.0.1.
Task<Result<TcpStream>> connect_to_local(std::uint16_t port);

// Listens on 127.0.0.1, with immediate reuse of the address.
class TcpListener {
 public:
  // Port 0 lets the system choose. Only tasks of `loop` may accept.
  static Result<TcpListener> bind(EventLoop& loop, std::uint16_t port, int backlog);

  EventLoop& loop() const;
  std::uint16_t port() const;

  // The new connection belongs to `home`.
  Task<Result<TcpStream>> accept(EventLoop& home);

 private:
  struct State;

  explicit TcpListener(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace quillnest_client
