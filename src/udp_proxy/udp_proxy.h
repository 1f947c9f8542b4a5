#pragma once

#include <cstdint>

#include "runtime/task.h"
#include "runtime/tcp.h"

namespace quillnest_client::udp_proxy {

// Relays datagrams to 127.0.0.1 at `local_port` and back. Every id gets a socket of its own, so the
// service sees each caller at a different source port. Returns when the session is over.
Task<> run(TcpStream server_stream, std::uint16_t local_port);

}  // namespace quillnest_client::udp_proxy
