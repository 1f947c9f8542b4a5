#include "http_proxy/http_proxy.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "data_phase/server_connection.h"
#include "http_proxy/body_rules.h"
#include "http_proxy/header_rules.h"
#include "http_proxy/local_exchange.h"
#include "http_proxy/parsed_head.h"
#include "http_proxy/session.h"
#include "platform/console.h"
#include "runtime/blocking.h"

namespace quillnest_client::http_proxy {
namespace {

using data_phase::ServerMessage;
using Phase = RequestState::Phase;

constexpr std::size_t MAX_HEAD_BYTES = 65536;

data_phase::ParseResult try_parse(std::string_view bytes) {
  return data_phase::try_parse(bytes, {.open = "HTPO", .close = "HTPC"});
}

Task<> drop_request(Session& session, const std::string& req_id) {
  session.requests.remove(req_id);
  co_await session.outbound_queue.send(close_frame(req_id));
}

void record_unchanged_body(const Session& session, const std::string& req_id,
                           std::string_view bytes) {
  if (session.recorder) {
    session.recorder->req_body(req_id, "pre", bytes);
    session.recorder->req_body(req_id, "post", bytes);
  }
}

Task<Result<>> start_streaming(Session& session, const std::string& req_id, RequestState& request,
                               std::string_view head, std::string_view body) {
  const auto outcome = co_await open_local_and_send(session, req_id, request, head, body);
  if (!outcome) {
    co_return fail(outcome.error());
  }
  if (*outcome == LocalOutcome::WriteFailed) {
    session.requests.remove(req_id);
  } else {
    request.phase = Phase::Streaming;
  }
  co_return success();
}

Task<> pass_through(Session& session, const std::string& req_id, RequestState& request,
                    std::string_view bytes) {
  record_unchanged_body(session, req_id, bytes);
  if (!request.local_writer) {
    co_return;
  }
  if (const bool written = co_await write_to_local(*request.local_writer, req_id, bytes); written) {
    co_return;
  }
  if (session.leases.is_held(req_id)) {
    // The reader closes the request, after an early answer that may still be waiting for it.
    session.requests.remove(req_id);
  } else {
    co_await drop_request(session, req_id);
  }
}

// Off the loop, so that other responses flow on while a large document is rewritten.
Task<Result<std::string>> rewrite_body(Session& session, std::string body) {
  Result<std::string> rewritten;
  const std::function<void()> rewrite = [&] {
    if (!session.body_rules) {
      session.body_rules = prepare_body_rules(session.rules);
    }
    rewritten = apply_body_rules(std::move(body), *session.body_rules);
  };
  if (const auto ran = co_await run_on_own_thread(rewrite); !ran) {
    co_return fail("не удалось применить правила: {}", ran.error());
  }
  co_return rewritten;
}

Task<Result<>> finalize_buffered_request(Session& session, const std::string& req_id,
                                         RequestState& request) {
  std::string received = session.requests.take_body(request);
  if (session.recorder) {
    session.recorder->req_body(req_id, "pre", received);
  }
  const auto body = co_await rewrite_body(session, std::move(received));
  if (!body) {
    // Sending the body as it is would let a caller dodge the rules.
    console::error("reqId={}: {}", req_id, body.error());
    co_await drop_request(session, req_id);
    co_return success();
  }
  const std::string head = set_content_length(
      apply_header_rules(std::exchange(request.head_buf, {}), session.rules, false), body->size());
  if (session.recorder) {
    session.recorder->req_headers(req_id, "post", head);
    session.recorder->req_body(req_id, "post", *body);
  }
  co_return co_await start_streaming(session, req_id, request, head, *body);
}

Task<Result<>> buffer_body(Session& session, const std::string& req_id, RequestState& request,
                           std::string_view bytes) {
  const std::string_view body = bytes.substr(0, request.content_length - request.body_buf.size());
  const std::string_view surplus = bytes.substr(body.size());

  while (session.requests.held_body_bytes() + body.size() > MAX_BODY_BYTES) {
    const std::string largest = session.requests.largest_holder();
    console::error("reqId={}: {}", largest, body_too_large(MAX_BODY_BYTES));
    co_await drop_request(session, largest);
    if (largest == req_id) {
      co_return success();
    }
  }
  session.requests.hold_body(request, body);
  if (request.body_buf.size() < request.content_length) {
    co_return success();
  }

  auto finalized = co_await finalize_buffered_request(session, req_id, request);
  if (finalized && session.requests.find(req_id) != nullptr) {
    co_await pass_through(session, req_id, request, surplus);
  }
  co_return finalized;
}

// Rules would break the framing of a chunked body, and an upgrade has no body to wait for.
bool can_rewrite_body(const ParsedHead& head) {
  return head.content_length > 0 && !head.has_transfer_encoding && !head.is_websocket_upgrade;
}

Task<Result<>> gather_head(Session& session, const std::string& req_id, RequestState& request,
                           std::string_view bytes) {
  request.head_buf += bytes;
  const auto parsed =
      request.head_end.ends_in(bytes) ? parse_headers(request.head_buf) : std::nullopt;
  if ((parsed ? parsed->head_len : request.head_buf.size()) > MAX_HEAD_BYTES) {
    console::error("reqId={}: заголовки не уместились в {} байт", req_id, MAX_HEAD_BYTES);
    co_await drop_request(session, req_id);
    co_return success();
  }
  if (!parsed) {
    co_return success();
  }

  request.method = parsed->method;
  request.path = parsed->path;
  const std::string gathered = std::exchange(request.head_buf, {});
  const std::string_view head = std::string_view(gathered).substr(0, parsed->head_len);
  const std::string_view rest = std::string_view(gathered).substr(parsed->head_len);
  if (session.recorder) {
    session.recorder->begin(req_id, request.method, request.path);
    session.recorder->req_headers(req_id, "pre", head);
  }

  if (session.has_body_rules && can_rewrite_body(*parsed)) {
    request.head_buf = head;
    request.content_length = parsed->content_length;
    request.phase = Phase::Buffering;
    co_return co_await buffer_body(session, req_id, request, rest);
  }

  const std::string head_to_send =
      apply_header_rules(head, session.rules, parsed->is_websocket_upgrade);
  if (session.recorder) {
    session.recorder->req_headers(req_id, "post", head_to_send);
  }
  record_unchanged_body(session, req_id, rest);
  co_return co_await start_streaming(session, req_id, request, head_to_send, rest);
}

Task<Result<>> process_request_chunk(Session& session, const std::string& req_id,
                                     std::string_view bytes) {
  RequestState* const request = session.requests.find(req_id);
  if (request == nullptr) {
    co_return success();
  }
  if (request->phase == Phase::Head) {
    co_return co_await gather_head(session, req_id, *request, bytes);
  }
  if (request->phase == Phase::Buffering) {
    co_return co_await buffer_body(session, req_id, *request, bytes);
  }
  co_await pass_through(session, req_id, *request, bytes);
  co_return success();
}

Task<Result<>> handle_server_message(Session& session, const ServerMessage& message) {
  if (message.kind == ServerMessage::Kind::Data) {
    co_return co_await process_request_chunk(session, message.id, message.data);
  }
  if (message.kind == ServerMessage::Kind::Open) {
    session.leases.revoke(message.id);
    session.requests.open(message.id);
  } else {
    // The local reader stays: it relays the rest of the response.
    session.requests.remove(message.id);
  }
  co_return success();
}

}  // namespace

Task<> run(TcpStream server_stream, std::uint16_t local_port, rule::RuleList rules,
           std::shared_ptr<inspector::Recorder> recorder,
           const std::optional<std::string>& inspector_url) {
  console::print("HTTP режим: проброс HTTP трафика на локальный порт {} (правил: {})", local_port,
                 rules.size());
  if (inspector_url) {
    console::print("{}", *inspector_url);
  }
  const bool has_body_rules =
      std::ranges::count(rules, rule::RuleType::BODY, &rule::Rule::type) > 0;
  auto outbound_queue = data_phase::make_outbound_queue();
  Session session{local_port, std::move(rules), has_body_rules, std::move(recorder),
                  outbound_queue.sender};
  return data_phase::run(std::move(server_stream), std::move(outbound_queue),
                         {try_parse, handle_server_message, std::move(session)});
}

}  // namespace quillnest_client::http_proxy
