#include "bench/hops.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <array>
#include <utility>

#include <fmt/format.h>

#include "bench/measurement.h"
#include "platform/addresses.h"
#include "support/random_bytes.h"
#include "support/wait_until.h"

namespace quillnest_client::bench {
namespace {

void acknowledge_at_once(const Socket& socket) {
  const int on = 1;
  ::setsockopt(socket.descriptor(), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

class PlainHop : public Hop {
 public:
  explicit PlainHop(std::uint16_t port) : port_(port) {}

  void open(std::string_view first_bytes) override {
    socket_ = Socket::connect(port_);
    socket_.send(first_bytes);
  }

  void send(std::string_view bytes, std::size_t times) override {
    for (std::size_t i = 0; i < times; ++i) {
      socket_.send(bytes);
    }
  }

  std::string_view receive() override {
    before_reading(socket_);
    return socket_.receive(room_);
  }

  void close() override { socket_.close(); }

 protected:
  std::uint16_t port() const { return port_; }

 private:
  std::uint16_t port_;
  Socket socket_;
  std::array<char, 256 * KIB> room_;
};

class HaproxyHop : public PlainHop {
 public:
  explicit HaproxyHop(std::uint16_t service_port)
      : PlainHop(Socket::listen().port()),
        process_({{"/usr/sbin/haproxy", "-db", "-f", configure(service_port)}}) {
    // Addresses are bound in order, so the hop is up once the second one exists.
    test::wait_until("HAProxy", [&] { return exists(directory_.path() / "ready"); });
  }

 private:
  std::string configure(std::uint16_t service_port) const {
    return directory_.write("haproxy.cfg",
                            fmt::format("listen hop\n"
                                        "  mode tcp\n"
                                        "  bind 127.0.0.1:{}\n"
                                        "  server service 127.0.0.1:{}\n"
                                        "frontend ready\n"
                                        "  bind {}/ready\n",
                                        port(), service_port, directory_.path().string()));
  }

  test::TempDir directory_;
  test::Process process_;
};

}  // namespace

std::string_view receive_eagerly(const Socket& socket, std::span<char> room) {
  acknowledge_at_once(socket);
  return socket.receive(room);
}

void Hop::before_reading(const Socket& socket) const {
  if (eager_) {
    acknowledge_at_once(socket);
  }
}

std::size_t Hop::receive_to_end() {
  std::size_t total = 0;
  while (const std::size_t count = receive().size()) {
    total += count;
  }
  return total;
}

std::unique_ptr<Hop> no_hop(std::uint16_t service_port) {
  return std::make_unique<PlainHop>(service_port);
}

std::unique_ptr<Hop> haproxy_hop(std::uint16_t service_port) {
  return std::make_unique<HaproxyHop>(service_port);
}

ClientHop::ClientHop(std::uint16_t service_port, Options options)
    : options_(std::move(options)),
      listener_(listen_patiently(SERVER_PORT)),
      client_(installation_.command(
          {{options_.mode, std::to_string(service_port)},
           {options_.recorded ? "QUILLNEST_INSPECTOR=on" : "QUILLNEST_INSPECTOR=off"}})) {
  accept_session();
}

void ClientHop::accept_session() {
  link_ = std::make_unique<ClientLink>(listener_.accept(), options_.rules);
  link_->grant("bench.example");
  settle();
}

void ClientHop::open(std::string_view first_bytes) {
  id_ = std::to_string(++calls_);
  link_->send(link_->open_frame(id_) + ClientLink::data_frame(id_, first_bytes));
}

void ClientHop::send(std::string_view bytes, std::size_t times) {
  const std::string frame = ClientLink::data_frame(id_, bytes);
  for (std::size_t i = 0; i < times; ++i) {
    link_->send(frame);
  }
}

std::string_view ClientHop::receive() {
  return next_frame().data;
}

void ClientHop::close() {
  link_->close(id_);
}

ClientFrame ClientHop::next_frame() {
  if (!link_->has_frame()) {
    before_reading(link_->socket());
  }
  return link_->next_frame().value();
}

void ClientHop::settle() {
  link_->send("PING.");
  ensure(next_frame().kind == ClientFrame::Kind::Pong, "no frame but the answer to a ping");
}

void ClientHop::reconnect() {
  link_->socket().reset();
  accept_session();
}

void serve_http(const Socket& listener, int requests, std::string_view response) {
  std::array<char, 4 * KIB> room;
  for (int i = 0; i < requests; ++i) {
    const Socket caller = listener.accept();
    ensure(caller.receive(room).ends_with("\r\n\r\n"), "a whole request");
    caller.send(response);
  }
}

void request_http(Hop& hop, int requests, std::size_t response_size, std::string_view request) {
  for (int i = 0; i < requests; ++i) {
    hop.open(request);
    ensure(hop.receive_to_end() == response_size, "a whole response");
    hop.close();
  }
}

std::string post_head(std::size_t body_size) {
  return fmt::format("POST / HTTP/1.1\r\nHost: bench.example\r\nContent-Length: {}\r\n\r\n",
                     body_size);
}

std::string http_response(std::size_t body_size) {
  return fmt::format(
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: {}\r\n"
      "Connection: close\r\n\r\n{}",
      body_size, test::random_bytes(body_size));
}

}  // namespace quillnest_client::bench
