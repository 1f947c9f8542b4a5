#include <string>
#include <vector>

#include "bench/hops.h"
#include "bench/measurement.h"

namespace quillnest_client::bench {
namespace {

Row idle() {
  ClientHop hop(listen_patiently().port(), {"HTTP", true});
  return memory_row("Memory, idle", hop.client().memory_kib("VmRSS"), 10);
}

Row many_connections() {
  const Socket listener = listen_patiently();
  ClientHop hop(listener.port(), {"TCP"});
  std::vector<Socket> connections(5000);
  for (Socket& local : connections) {
    hop.open("?");
    local = listener.accept();
    local.send(local.receive());
    ensure(hop.receive() == "?", "the echo");
  }
  return memory_row("Memory, 5,000 open TCP connections", hop.client().memory_kib("VmRSS"), 80);
}

Row stalled_server() {
  const Socket listener = listen_patiently();
  ClientHop hop(listener.port(), {"TCP"});
  hop.open("go");
  const std::string download(256 * MIB, 'x');
  ensure(test::send_until_held_back(listener.accept(), download) < download.size(),
         "the service to be held back");
  return memory_row("Memory, behind a stalled server", hop.client().memory_kib("VmHWM"), 32);
}

}  // namespace

Rows measure_footprint() {
  return {idle(), many_connections(), stalled_server()};
}

}  // namespace quillnest_client::bench
