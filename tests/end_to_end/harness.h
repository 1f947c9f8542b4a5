#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/addresses.h"
#include "standin_server/client_link.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/random_bytes.h"
#include "support/sockets.h"
#include "support/wait_until.h"

// The end-to-end tests run the built client, and play both its server and its local service.
namespace quillnest_client::test {

using standin::ClientFrame;
using standin::ClientLink;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

inline constexpr std::size_t MIB = 1024 * 1024;

// The client. If the test has not ended it, it gets Ctrl+C at the end and must obey: so a crash or
// a sanitizer's finding fails every test.
class RunningClient : public Process {
 public:
  RunningClient(const Installation& installation, Command command);
  ~RunningClient();
};

class ScriptedServer {
 public:
  // The next connection, for a test that plays the handshake itself.
  Socket accept() const { return listener_.accept(); }

  // The next connection, with the handshake done.
  std::unique_ptr<ClientLink> accept_session(const std::vector<std::string>& rules = {}) const;

 private:
  Socket listener_ = listen_patiently(SERVER_PORT);
};

// A client in a session, between the scripted server and a local service's socket.
struct Tunnel {
  explicit Tunnel(const std::string& mode, const std::vector<std::string>& rules = {},
                  Command command = {});

  // Opens an id and sends its first bytes; gives the connection that reaches the service.
  Socket call(std::string_view id, std::string_view bytes = "");

  // The client's next frame, byte for byte.
  std::string next_frame();

  // The data under `id`, up to its close frame. No other frame may come.
  std::string answer(std::string_view id);

  // Returns when the client has handled all that was sent. It may have nothing else to say.
  void expect_silence();

  // Drops the session, and accepts the next.
  void reconnect();

  Installation installation;
  ScriptedServer server;
  Socket service;
  std::uint16_t local_port;
  RunningClient client;
  std::unique_ptr<ClientLink> link;
};

// A rule as the server sends it.
std::string rule(std::string_view type, std::string_view data_type, std::string_view action,
                 std::string_view from, std::string_view to);

// Makes the client's name lookups or disk writes hang, or its clock jump: see stall.cpp.
class Gate {
 public:
  explicit Gate(std::string variable) : variable_(std::move(variable)) {}

  std::vector<std::string> environment() const;
  void close() const;
  void wait_until_reached() const;
  void open() const;

 private:
  std::string variable_;
  TempDir directory_;
};

// Changes a running process's soft limit on a resource.
void set_limit(const Process& process, decltype(RLIMIT_NOFILE) resource, rlim_t limit);

// Runs beside the test until the result is released, as for sending more than the system buffers.
template <typename Work>
[[nodiscard]] auto in_background(Work work) {
  return std::async(std::launch::async, std::move(work));
}

}  // namespace quillnest_client::test
