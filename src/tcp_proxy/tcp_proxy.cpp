#include "tcp_proxy/tcp_proxy.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "data_phase/byte_counters.h"
#include "data_phase/id_lease.h"
#include "data_phase/server_connection.h"
#include "platform/console.h"
#include "platform/read_buffer.h"

namespace quillnest_client::tcp_proxy {
namespace {

using data_phase::ByteCounters;
using data_phase::ServerMessage;

// The sending halves of the local connections, by id. A write in progress shares its half, so
// removing the entry meanwhile takes effect after that write.
using Connections = std::unordered_map<std::string, std::shared_ptr<WriteHalf>>;

// Lives as long as the server reader. Local readers hold `connections` only weakly, so that each
// local service reads the end of its input when the session is lost.
struct Session {
  std::uint16_t local_port;
  data_phase::FrameSender outbound_queue;
  std::shared_ptr<ByteCounters> counters = std::make_shared<ByteCounters>();
  std::shared_ptr<Connections> connections = std::make_shared<Connections>();
  data_phase::IdLeases leases;
};

data_phase::ParseResult try_parse(std::string_view bytes) {
  return data_phase::try_parse(bytes, {.open = "TCPO", .close = "TCPC"});
}

std::string close_frame(const std::string& conn_id) {
  return "TCPC." + conn_id;
}

Task<> local_reader_task(ReadHalf local, data_phase::IdLease lease,
                         std::weak_ptr<Connections> connections,
                         std::shared_ptr<ByteCounters> counters) {
  ReadBuffer buffer(data_phase::LOCAL_TCP_READ_CHUNK);
  while (true) {
    const auto chunk = co_await local.read_some(buffer.room());
    if (!chunk) {
      console::error("Ошибка чтения от локального подключения {}: {}", lease.id(), chunk.error());
    }
    if (!chunk || chunk->empty()) {
      break;
    }
    counters->count_received(chunk->size());
    if (const auto queued = co_await lease.send(data_phase::data_frame(lease.id(), *chunk));
        !queued) {
      local.break_off();
      co_return;
    }
  }

  co_await lease.send(close_frame(lease.id()));
  if (const auto open = connections.lock(); open && !lease.is_revoked()) {
    open->erase(lease.id());
  }
}

Task<Result<>> open_connection(Session& session, const std::string& conn_id) {
  session.leases.revoke(conn_id);
  session.connections->erase(conn_id);

  auto local = co_await connect_to_local(session.local_port);
  if (!local) {
    console::error("Не удалось подключиться к локальному порту {}: {}", session.local_port,
                   local.error());
    co_return co_await session.outbound_queue.send(close_frame(conn_id));
  }
  session.connections->emplace(conn_id, std::make_shared<WriteHalf>(std::move(local->writer)));
  spawn(local_reader_task(std::move(local->reader),
                          session.leases.grant(conn_id, session.outbound_queue),
                          session.connections, session.counters));
  co_return success();
}

Task<> deliver(Session& session, const std::string& conn_id, std::string_view data) {
  const auto entry = session.connections->find(conn_id);
  if (entry == session.connections->end()) {
    co_return;
  }
  const auto local = entry->second;
  const auto written = co_await local->write_all(data);
  if (written) {
    session.counters->count_sent(data.size());
    co_return;
  }
  console::error("Ошибка записи в локальное подключение {}: {}", conn_id, written.error());
  session.connections->erase(conn_id);
  // A reader that still runs closes the connection, after an answer that may be waiting for it.
  if (!session.leases.is_held(conn_id)) {
    co_await session.outbound_queue.send(close_frame(conn_id));
  }
}

Task<Result<>> handle_server_message(Session& session, const ServerMessage& message) {
  if (message.kind == ServerMessage::Kind::Open) {
    co_return co_await open_connection(session, message.id);
  }
  if (message.kind == ServerMessage::Kind::Close) {
    // The local reader stays: it relays whatever the service still has to say.
    session.connections->erase(message.id);
  } else {
    co_await deliver(session, message.id, message.data);
  }
  co_return success();
}

}  // namespace

Task<> run(TcpStream server_stream, std::uint16_t local_port) {
  console::print("TCP режим: проброс TCP трафика на локальный порт {}", local_port);
  auto outbound_queue = data_phase::make_outbound_queue();
  Session session{local_port, outbound_queue.sender};
  return data_phase::run(std::move(server_stream), std::move(outbound_queue),
                         {try_parse, handle_server_message, std::move(session)});
}

}  // namespace quillnest_client::tcp_proxy
