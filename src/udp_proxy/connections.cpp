#include "udp_proxy/connections.h"

#include <algorithm>
#include <utility>

#include "platform/console.h"

namespace quillnest_client::udp_proxy {

std::uint64_t unix_time_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::max<std::int64_t>(0, since_epoch / std::chrono::milliseconds(1));
}

Connections::~Connections() {
  for (const auto& [conn_id, entry] : entries_) {
    entry->socket.close();
  }
}

std::shared_ptr<LocalUdpEntry> Connections::find(const std::string& conn_id) const {
  const auto found = entries_.find(conn_id);
  return found == entries_.end() ? nullptr : found->second;
}

std::shared_ptr<LocalUdpEntry> Connections::insert(const std::string& conn_id, UdpSocket socket) {
  return entries_[conn_id] = std::make_shared<LocalUdpEntry>(LocalUdpEntry{std::move(socket)});
}

void Connections::remove(const std::string& conn_id) {
  if (const auto removed = entries_.extract(conn_id)) {
    removed.mapped()->socket.close();
  }
}

void Connections::sweep(std::uint64_t now_ms) {
  for (auto next = entries_.begin(); next != entries_.end();) {
    const auto& [conn_id, entry] = *next++;
    if (now_ms > entry->last_activity_ms + UDP_IDLE_TIMEOUT_MS) {
      console::error("UDP: connId={} закрыт по idle-таймауту", conn_id);
      remove(conn_id);
    }
  }
}

Task<> idle_sweeper_task(std::weak_ptr<Connections> connections,
                         std::chrono::milliseconds interval) {
  while (true) {
    co_await sleep_for(interval);
    const auto open = connections.lock();
    if (!open) {
      co_return;
    }
    open->sweep(unix_time_ms());
  }
}

}  // namespace quillnest_client::udp_proxy
