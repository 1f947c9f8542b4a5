#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin_server/socket.h"

namespace quillnest_client::standin {

struct ClientFrame {
  enum class Kind { Pong, Data, Close };

  Kind kind;
  std::string_view id;
  std::string_view data;
  std::string_view bytes;  // the whole frame
};

// The server's end of one client's connection. Any thread may send; one at a time may receive. A
// client that breaks the protocol is thrown as std::runtime_error.
class ClientLink {
 public:
  // Shakes hands up to the client's request for its address. Any token will do. `rules` are JSON
  // texts.
  ClientLink(Socket socket, const std::vector<std::string>& rules);

  // "HTTP", "TCP" or "UDP", and the host name or port that came with it, if any.
  const std::string& mode() const { return mode_; }
  const std::string& mode_argument() const { return mode_argument_; }

  // Ends the handshake. Frames may follow at once.
  void grant(std::string_view public_address);

  // Each is sent in one piece. False when the client has gone.
  bool send(std::string_view frames);
  bool open(std::string_view id) { return send(open_frame(id)); }
  bool close(std::string_view id) { return send(close_frame(id)); }
  bool data(std::string_view id, std::string_view payload) { return send(data_frame(id, payload)); }

  // An id is complete only once another byte follows, so these two end in "PONG.".
  std::string open_frame(std::string_view id) const;
  std::string close_frame(std::string_view id) const;
  static std::string data_frame(std::string_view id, std::string_view payload);

  // Valid until the next call. Nothing when the client has gone.
  std::optional<ClientFrame> next_frame();

  // Whether `next_frame` can do without another read.
  bool has_frame() const { return front_frame().has_value(); }

  Socket& socket() { return socket_; }

 private:
  std::string expect(std::string_view start);
  std::optional<ClientFrame> front_frame() const;

  Socket socket_;
  std::mutex send_lock_;
  std::string mode_;
  std::string mode_argument_;
  std::vector<char> buffer_;
  std::string_view pending_;  // in `buffer_`
};

}  // namespace quillnest_client::standin
