#include "data_phase/server_connection.h"

#include <utility>

#include "data_phase/pending_buffer.h"
#include "platform/console.h"

namespace quillnest_client::data_phase {
namespace {

using Kind = ServerMessage::Kind;
using Status = ParseResult::Status;

// Frames keep their places in the queue until their batch is written, and meanwhile a PONG that
// waits for one holds up the reader. On a slow link the whole queue would take seconds.
constexpr std::size_t WRITE_BATCH_BYTES = 256 * 1024;

Task<> server_writer_task(WriteHalf server, FrameReceiver queue) {
  while (true) {
    const auto frames = co_await queue.receive_batch(WRITE_BATCH_BYTES);
    if (frames.empty()) {
      co_return;
    }
    if (const auto written = co_await server.write_all(frames); !written) {
      console::error("Ошибка записи на сервер: {}", written.error());
      co_return;
    }
  }
}

Task<> server_reader_task(ReadHalf server, FrameSender queue, Mode mode) {
  PendingBuffer pending;
  while (true) {
    const ParseResult front = mode.try_parse(pending.bytes());
    if (front.status == Status::Invalid) {
      console::error("Ошибка чтения от сервера: неверный кадр");
      co_return;
    }
    if (front.status == Status::Incomplete) {
      const auto received = co_await server.read_some(pending.room());
      if (!received) {
        console::error("Ошибка чтения от сервера: {}", received.error());
      }
      if (!received || received->empty()) {
        co_return;
      }
      pending.commit(received->size());
      continue;
    }

    pending.consume(front.length);
    const ServerMessage& message = front.message;
    if (message.kind == Kind::Error) {
      console::error("Ошибка от сервера: {}", message.text);
      co_return;
    }
    if (message.kind == Kind::Ping) {
      co_await queue.send("PONG");
    } else if (message.kind != Kind::Pong) {
      if (const auto handled = co_await mode.handle_server_message(message); !handled) {
        console::error("Ошибка обработки сообщения: {}", handled.error());
      }
    }
  }
}

}  // namespace

Task<> run(TcpStream server_stream, OutboundQueue outbound_queue, Mode mode) {
  return spawn_and_wait_for_first(
      server_writer_task(std::move(server_stream.writer), std::move(outbound_queue.receiver)),
      server_reader_task(std::move(server_stream.reader), std::move(outbound_queue.sender),
                         std::move(mode)));
}

}  // namespace quillnest_client::data_phase
