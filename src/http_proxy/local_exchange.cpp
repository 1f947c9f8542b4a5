#include "http_proxy/local_exchange.h"

#include <array>
#include <utility>

#include "data_phase/frames.h"
#include "http_proxy/response_tap.h"
#include "platform/addresses.h"
#include "platform/console.h"
#include "platform/read_buffer.h"

namespace quillnest_client::http_proxy {
namespace {

constexpr std::string_view GATEWAY_TIMEOUT_PAGE =
    "<!DOCTYPE html><html><head><title>504 Gateway Timeout</title></head><body>"
    "<h1>504 Gateway Timeout</h1><p>Локальный сервер не отвечает.</p>"
    "<p><a href=\"{}\">Quillnest</a></p></body></html>";

std::string gateway_timeout_response() {
  const std::string page = fmt::format(GATEWAY_TIMEOUT_PAGE, SERVICE_HOME_URL);
  return fmt::format(
      "HTTP/1.1 504 Gateway Timeout\r\nContent-Type: text/html; charset=utf-8\r\n"
      "Content-Length: {}\r\nConnection: close\r\n\r\n{}",
      page.size(), page);
}

Task<Result<>> answer_with_gateway_timeout(const data_phase::FrameSender& outbound_queue,
                                           const std::string& req_id, ResponseTap& tap) {
  const std::string response = gateway_timeout_response();
  tap.observe(response);
  tap.finish();
  if (auto queued = co_await outbound_queue.send(data_phase::data_frame(req_id, response));
      !queued) {
    co_return queued;
  }
  co_return co_await outbound_queue.send(close_frame(req_id));
}

Task<> local_reader_task(ReadHalf local, data_phase::IdLease lease, ResponseTap tap) {
  ReadBuffer buffer(data_phase::LOCAL_TCP_READ_CHUNK);
  while (true) {
    const auto chunk = co_await local.read_some(buffer.room());
    if (lease.is_revoked()) {
      co_return;
    }
    if (!chunk) {
      console::error("reqId={}: ошибка чтения от local: {}", lease.id(), chunk.error());
    }
    if (!chunk || chunk->empty()) {
      break;
    }
    tap.observe(*chunk);
    if (const auto queued = co_await lease.send(data_phase::data_frame(lease.id(), *chunk));
        !queued) {
      local.break_off();
      co_return;
    }
  }
  tap.finish();
  co_await lease.send(close_frame(lease.id()));
}

}  // namespace

std::string close_frame(std::string_view req_id) {
  return fmt::format("HTPC.{}.", req_id);
}

Task<Result<LocalOutcome>> open_local_and_send(Session& session, const std::string& req_id,
                                               RequestState& request, std::string_view head,
                                               std::string_view body) {
  ResponseTap tap(req_id, request.method, request.path, session.recorder);
  auto local = co_await connect_to_local(session.local_port);
  if (!local) {
    console::error("reqId={}: не удалось подключиться к :{} — {}", req_id, session.local_port,
                   local.error());
    const auto answered = co_await answer_with_gateway_timeout(session.outbound_queue, req_id, tap);
    co_return answered.map([] { return LocalOutcome::Answered; });
  }

  // The reader comes first: a service that answers while it reads would otherwise stop reading.
  spawn(local_reader_task(std::move(local->reader),
                          session.leases.grant(req_id, session.outbound_queue), std::move(tap)));
  for (const std::string_view part : std::array{head, body}) {
    if (const bool written = co_await write_to_local(local->writer, req_id, part); !written) {
      co_return LocalOutcome::WriteFailed;
    }
  }
  request.local_writer.emplace(std::move(local->writer));
  co_return LocalOutcome::Forwarded;
}

Task<bool> write_to_local(WriteHalf& local, const std::string& req_id, std::string_view bytes) {
  const auto written = co_await local.write_all(bytes);
  if (!written) {
    console::error("reqId={}: ошибка записи в local: {}", req_id, written.error());
  }
  co_return written.has_value();
}

}  // namespace quillnest_client::http_proxy
