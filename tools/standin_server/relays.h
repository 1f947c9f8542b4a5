#pragma once

#include <memory>

#include "standin_server/client_link.h"

// Each carries the callers of a public port over the link, and returns when the client has gone.
namespace quillnest_client::standin {

// HTTP and TCP mode: an id per connection.
void relay_connections(const std::shared_ptr<ClientLink>& link, const Socket& listener);

// UDP mode: an id per source port.
void relay_datagrams(ClientLink& link, const Socket& socket);

}  // namespace quillnest_client::standin
