#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/error.h"
#include "runtime/task.h"

namespace quillnest_client {

// An IPv4 UDP socket on the loop of the task that bound it. One task may send while another
// receives. A refusal by the peer fails the next of the two. Failures carry the system's text.
class UdpSocket {
 public:
  // To the any-address, on a port that the system chooses.
  static Result<UdpSocket> bind();

  UdpSocket(UdpSocket&&) noexcept;
  ~UdpSocket();

  // From now on it talks to 127.0.0.1 at `port` alone.
  Result<> connect_to_local(std::uint16_t port);

  Task<Result<>> send(std::string_view datagram);

  // Gives the part of `room` that one datagram, possibly an empty one, has filled.
  Task<Result<std::string_view>> receive(std::span<char> room);

  // Fails what is waiting on the socket, and all that follows.
  void close();
  bool is_closed() const;

 private:
  struct Socket;

  explicit UdpSocket(std::unique_ptr<Socket> socket);

  std::unique_ptr<Socket> socket_;
};

}  // namespace quillnest_client
