#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "runtime/task.h"
#include "runtime/udp.h"

// UDP has no open or close frames: an id becomes known with its first datagram, and is forgotten
// when it has been idle for too long or its socket fails. The server is told of neither.
namespace quillnest_client::udp_proxy {

inline constexpr std::uint64_t UDP_IDLE_TIMEOUT_MS = 60000;
inline constexpr std::chrono::seconds UDP_SWEEP_INTERVAL{10};

// The wall clock, in milliseconds since the Unix epoch; 0 before it.
std::uint64_t unix_time_ms();

// One id's way to the local service, shared by the map and the socket's reader.
struct LocalUdpEntry {
  UdpSocket socket;
  std::uint64_t last_activity_ms = unix_time_ms();  // of a datagram in either direction
};

// The entries of one session, by id. An entry's socket is closed when it leaves, which ends its
// reader; all leave when the map is released.
class Connections {
 public:
  Connections() = default;
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;
  ~Connections();

  // Null when the id has no entry.
  std::shared_ptr<LocalUdpEntry> find(const std::string& conn_id) const;

  // For an id that has no entry.
  std::shared_ptr<LocalUdpEntry> insert(const std::string& conn_id, UdpSocket socket);

  void remove(const std::string& conn_id);

  // Removes, each with a notice, the entries idle for more than UDP_IDLE_TIMEOUT_MS.
  void sweep(std::uint64_t now_ms);

 private:
  std::unordered_map<std::string, std::shared_ptr<LocalUdpEntry>> entries_;
};

// Sweeps after every `interval` for as long as the map exists.
Task<> idle_sweeper_task(std::weak_ptr<Connections> connections,
                         std::chrono::milliseconds interval = UDP_SWEEP_INTERVAL);

}  // namespace quillnest_client::udp_proxy
