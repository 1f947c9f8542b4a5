#pragma once

#include <cstdint>

#include "runtime/task.h"
#include "runtime/tcp.h"

namespace quillnest_client::tcp_proxy {

// Gives every connection that the server opens a connection of its own to 127.0.0.1 at
// `local_port`, and carries the bytes both ways. Returns when the session is over.
Task<> run(TcpStream server_stream, std::uint16_t local_port);

}  // namespace quillnest_client::tcp_proxy
