#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "standin_server/client_link.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/sockets.h"

// The ways from the load generator to a local service.
namespace quillnest_client::bench {

using standin::ClientFrame;
using standin::ClientLink;
using standin::Socket;
using test::listen_patiently;

// Reads once, acknowledging at once what has arrived so far. The client sets no socket options, so
// a delayed acknowledgement would hold its next small write back for 40 ms.
std::string_view receive_eagerly(const Socket& socket, std::span<char> room);

// Carries one call at a time.
class Hop {
 public:
  virtual ~Hop() = default;

  // From now on the system chooses when to acknowledge, as it does for a real server.
  void acknowledge_as_usual() { eager_ = false; }

  virtual void open(std::string_view first_bytes) = 0;
  virtual void send(std::string_view bytes, std::size_t times) = 0;

  // Valid until the next call; empty when the service has closed.
  virtual std::string_view receive() = 0;

  // Gives the number of bytes.
  std::size_t receive_to_end();

  virtual void close() = 0;

 protected:
  void before_reading(const Socket& socket) const;

 private:
  bool eager_ = true;
};

std::unique_ptr<Hop> no_hop(std::uint16_t service_port);

// In TCP mode, with its defaults.
std::unique_ptr<Hop> haproxy_hop(std::uint16_t service_port);

// The release client, with the benchmark as its server. Its output goes to a file.
class ClientHop : public Hop {
 public:
  struct Options {
    std::string mode;
    bool recorded = false;
    std::vector<std::string> rules;
  };

  ClientHop(std::uint16_t service_port, Options options);

  void open(std::string_view first_bytes) override;
  void send(std::string_view bytes, std::size_t times) override;
  std::string_view receive() override;
  void close() override;

  ClientFrame next_frame();

  // Returns when the client has handled all that was sent. It may have nothing else to say.
  void settle();

  // Resets the connection, and accepts the next.
  void reconnect();

  // Frees the server's port for another hop. There is no reconnecting after that.
  void stop_listening() { listener_.close(); }

  ClientLink& link() { return *link_; }
  test::Process& client() { return client_; }
  const test::Installation& installation() const { return installation_; }

 private:
  void accept_session();

  Options options_;
  Socket listener_;
  test::Installation installation_;
  test::Process client_;
  std::unique_ptr<ClientLink> link_;
  std::uint64_t calls_ = 0;
  std::string id_;
};

inline constexpr std::string_view GET_REQUEST =
    "GET /items/42?view=full HTTP/1.1\r\nHost: bench.example\r\nUser-Agent: bench\r\n"
    "Accept: */*\r\nConnection: close\r\n\r\n";

// A service that answers each of so many requests with the same response, and closes.
void serve_http(const Socket& listener, int requests, std::string_view response);

// Makes the requests one after another, and checks each response's size.
void request_http(Hop& hop, int requests, std::size_t response_size,
                  std::string_view request = GET_REQUEST);

std::string post_head(std::size_t body_size);

std::string http_response(std::size_t body_size);

}  // namespace quillnest_client::bench
