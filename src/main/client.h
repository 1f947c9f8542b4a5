#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "main/settings.h"
#include "platform/error.h"
#include "rule/rule.h"
#include "runtime/task.h"
#include "runtime/tcp.h"

namespace quillnest_client {

// Ends every message about a failure to reach the server.
inline constexpr std::string_view CONNECTION_ADVICE =
    "Проверьте подключение к интернету или обратитесь в техническую поддержку";

// What the server has granted.
struct Handshake {
  rule::RuleList rules;
  std::string public_address;
};

// The server connection during its control phase:
//
//   client                          server
//   EHLO.<version>                  EHLO.<version>
//   AUTH.<token>                    AUTH.OK
//   OPTS.<mode>[.<name or port>]    OPTS.OK, then the rule frames
//   CONN                            CONN.<public address>
class Client {
 public:
  explicit Client(TcpStream server_stream) : server_stream_(std::move(server_stream)) {}

  // Prints the public address when it succeeds. Nothing is sent after the first failure.
  Task<Result<Handshake>> handshake(ConnectProto mode, std::string_view hostname,
                                    std::uint16_t remote_port);

  TcpStream into_stream() && { return std::move(server_stream_); }

 private:
  Task<Result<>> send_packet(std::string_view message);

  // The bytes of one read; none when the server has closed the connection.
  Task<Result<std::string>> receive_packet();

  // Sends, and gives the bytes of the reply.
  Task<Result<std::string>> ask(std::string message);

  Task<Result<>> agree_on_version();
  Task<Result<>> authorise(std::string_view token);
  Task<Result<rule::RuleList>> set_options(std::string message);
  Task<Result<rule::RuleList>> read_rules(std::string accumulator);
  Task<Result<std::string>> request_address();

  TcpStream server_stream_;
};

}  // namespace quillnest_client
