#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "standin_server/socket.h"

namespace quillnest_client::test {

using standin::Socket;

// Whatever waits in vain on these sockets, or on the connections that they accept, throws.
Socket listen_patiently(std::uint16_t port = 0);
Socket bind_udp_patiently(std::uint16_t port = 0);

// Sends until the peer has taken nothing for a while, and gives how much it took.
std::size_t send_until_held_back(const Socket& socket, std::string_view bytes);

}  // namespace quillnest_client::test
