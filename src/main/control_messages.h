#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "main/settings.h"
#include "platform/error.h"

// The texts of the handshake. A message has no length and no terminator: a reply is whatever one
// read returns.
namespace quillnest_client {

inline constexpr std::uint32_t PROTOCOL_VERSION = 1;

// The reply as trimmed text, or the server's own error when it is "ERRR.<text>".
Result<std::string> decode_reply(std::string_view bytes);

// Succeeds when the reply to "EHLO." names our version.
Result<> check_version(std::string_view reply);

std::string options_message(ConnectProto mode, std::string_view hostname,
                            std::uint16_t remote_port);

// The server sends "OPTS.OK" and the rule frames back to back, so one read may hold both. If these
// bytes do, gives those that belong to the rule frames.
std::optional<std::string_view> rules_behind_options_reply(std::string_view bytes);

// Whether trying again after a handshake that failed with this message is pointless.
bool is_fatal_handshake_error(std::string_view message);

}  // namespace quillnest_client
