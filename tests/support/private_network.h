#pragma once

namespace quillnest_client::test {

// The client always dials the same port, so programs that play its server cannot share a network.
// This gives the process, and all that it starts, a loopback network of its own. Where the system
// allows none, it waits until no other such process is running. Call it before starting a thread.
void enter_private_network();

}  // namespace quillnest_client::test
