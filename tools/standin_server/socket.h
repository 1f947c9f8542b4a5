#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/descriptor.h"

namespace quillnest_client::standin {

struct Datagram {
  std::string bytes;
  std::uint16_t source_port;
};

// A blocking socket on 127.0.0.1. A peer that has gone is an ordinary result; whatever else goes
// wrong is thrown as std::system_error. Port 0 lets the system choose.
class Socket {
 public:
  Socket() = default;

  static Socket listen(std::uint16_t port = 0);
  static Socket connect(std::uint16_t port);
  static Socket bind_udp(std::uint16_t port = 0);

  int descriptor() const { return descriptor_.get(); }
  std::uint16_t port() const;

  // A call that waits longer than this throws. Accepted connections inherit it.
  Socket with_patience(std::chrono::seconds patience) &&;

  // Throws after `shut_down`.
  Socket accept() const;

  // False when the peer has gone.
  bool send(std::string_view bytes) const;

  // One read; nothing when the peer has gone.
  std::string_view receive(std::span<char> room) const;
  std::string receive() const;

  // Fewer bytes only when the peer has gone.
  std::string receive_exactly(std::size_t count) const;
  std::string receive_to_end() const;

  // Whether bytes are waiting to be received.
  bool has_input() const;

  void send_to(std::uint16_t port, std::string_view datagram) const;

  // Nothing after `shut_down`.
  std::optional<Datagram> receive_datagram() const;

  // The peer reads the end of its input.
  void finish_sending() const;

  // Ends both directions, and wakes the threads that wait on the socket.
  void shut_down() const;

  void close() { descriptor_ = {}; }

  // Closes so that the peer sees an error instead of the end of its input.
  void reset();

 private:
  explicit Socket(int descriptor);

  template <typename T>
  void set_option(int level, int name, T value) const;

  Descriptor descriptor_;
};

}  // namespace quillnest_client::standin
