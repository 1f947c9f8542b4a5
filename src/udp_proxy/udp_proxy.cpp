#include "udp_proxy/udp_proxy.h"

#include <memory>
#include <string>
#include <utility>

#include "data_phase/byte_counters.h"
#include "data_phase/server_connection.h"
#include "platform/console.h"
#include "platform/read_buffer.h"
#include "udp_proxy/connections.h"

namespace quillnest_client::udp_proxy {
namespace {

using data_phase::ByteCounters;
using data_phase::ServerMessage;

constexpr std::size_t LOCAL_UDP_RECV_BUFFER = 65535;

// Lives as long as the server reader. The other tasks hold `connections` only weakly, so that they
// and all sockets end with the session.
struct Session {
  std::uint16_t local_port;
  data_phase::FrameSender outbound_queue;
  std::shared_ptr<ByteCounters> counters = std::make_shared<ByteCounters>();
  std::shared_ptr<Connections> connections = std::make_shared<Connections>();
};

data_phase::ParseResult try_parse(std::string_view bytes) {
  return data_phase::try_parse(bytes, {});
}

Task<> local_udp_reader_task(std::string conn_id, std::shared_ptr<LocalUdpEntry> entry,
                             data_phase::FrameSender outbound_queue,
                             std::weak_ptr<Connections> connections,
                             std::shared_ptr<ByteCounters> counters) {
  ReadBuffer buffer(LOCAL_UDP_RECV_BUFFER);
  while (true) {
    const auto datagram = co_await entry->socket.receive(buffer.room());
    if (entry->socket.is_closed()) {
      co_return;
    }
    if (!datagram) {
      console::error("Ошибка чтения локального UDP-сокета {}: {}", conn_id, datagram.error());
      // The socket is open, so the map exists and the entry under this id is still ours.
      connections.lock()->remove(conn_id);
      co_return;
    }
    entry->last_activity_ms = unix_time_ms();
    counters->count_received(datagram->size());
    if (const auto queued =
            co_await outbound_queue.send(data_phase::data_frame(conn_id, *datagram));
        !queued) {
      co_return;
    }
  }
}

// The id's entry, made now if it has none. Null, after a message, when that fails.
std::shared_ptr<LocalUdpEntry> obtain_socket(Session& session, const std::string& conn_id) {
  if (auto entry = session.connections->find(conn_id)) {
    entry->last_activity_ms = unix_time_ms();
    return entry;
  }
  auto socket = UdpSocket::bind();
  if (!socket) {
    console::error("Не удалось забиндить локальный UDP-сокет: {}", socket.error());
    return nullptr;
  }
  if (const auto connected = socket->connect_to_local(session.local_port); !connected) {
    console::error("Не удалось привязать локальный UDP к 127.0.0.1:{}: {}", session.local_port,
                   connected.error());
    return nullptr;
  }
  auto entry = session.connections->insert(conn_id, std::move(*socket));
  spawn(local_udp_reader_task(conn_id, entry, session.outbound_queue, session.connections,
                              session.counters));
  return entry;
}

// Without open and close tags, every message is Data.
Task<Result<>> handle_server_message(Session& session, const ServerMessage& message) {
  const auto entry = obtain_socket(session, message.id);
  if (!entry) {
    co_return success();
  }
  if (const auto sent = co_await entry->socket.send(message.data); sent) {
    session.counters->count_sent(message.data.size());
  } else {
    console::error("Ошибка отправки в локальный UDP-порт {} (connId={}): {}", session.local_port,
                   message.id, sent.error());
    session.connections->remove(message.id);
  }
  co_return success();
}

}  // namespace

Task<> run(TcpStream server_stream, std::uint16_t local_port) {
  console::print("UDP режим: проброс UDP трафика на локальный порт {}", local_port);
  auto outbound_queue = data_phase::make_outbound_queue();
  Session session{local_port, outbound_queue.sender};
  spawn(idle_sweeper_task(session.connections));
  return data_phase::run(std::move(server_stream), std::move(outbound_queue),
                         {try_parse, handle_server_message, std::move(session)});
}

}  // namespace quillnest_client::udp_proxy
