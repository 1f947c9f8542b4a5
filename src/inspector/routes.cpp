#include "inspector/routes.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "formats/request_head.h"
#include "formats/text.h"
#include "inspector/assets.h"
#include "inspector/pages.h"
#include "inspector/session_reader.h"

namespace quillnest_client::inspector {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t INSPECTOR_HEADER_SLOTS = 32;
constexpr std::size_t MAX_ID_BYTES = 64;

std::string_view reason_text(std::uint16_t status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    default:
      return "Bad Request";
  }
}

Response write_response(std::uint16_t status, std::string_view content_type, std::string body) {
  std::string head = fmt::format(
      "HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\n"
      "Cache-Control: no-store\r\nConnection: close\r\n\r\n",
      status, reason_text(status), content_type, body.size());
  return {std::move(head), std::move(body)};
}

Response write_html(std::uint16_t status, std::string page) {
  return write_response(status, "text/html; charset=utf-8", std::move(page));
}

Response write_binary(std::uint16_t status, std::string_view content_type, std::string_view bytes) {
  return write_response(status, content_type, std::string(bytes));
}

// Without a slash an id cannot lead out of the sessions directory, not even "..".
bool is_safe_id(std::string_view id) {
  return !id.empty() && id.size() <= MAX_ID_BYTES && std::ranges::all_of(id, [](char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_' || c == '.';
  });
}

std::optional<fs::path> find_session_file(const fs::path& sessions_dir, std::string_view id) {
  fs::path file = sessions_dir / fmt::format("{}.jsonl", id);
  std::error_code error;
  return fs::exists(file, error) ? std::optional(std::move(file)) : std::nullopt;
}

Result<Response> serve_index(const fs::path& sessions_dir) {
  return list_sessions(sessions_dir).map([](const auto& sessions) {
    return write_html(200, render_index(sessions));
  });
}

Result<Response> serve_session(const fs::path& sessions_dir, std::string_view session_id) {
  if (!is_safe_id(session_id)) {
    return write_text(400, "Bad session id");
  }
  const auto file = find_session_file(sessions_dir, session_id);
  if (!file) {
    return write_text(404, "Session not found");
  }
  return load_session(*file).map([&](const auto& session) {
    return write_html(200, render_session(session_id, session.header, session.requests));
  });
}

Result<Response> serve_request(const fs::path& sessions_dir, std::string_view session_id,
                               std::string_view req_id) {
  if (!is_safe_id(session_id) || !is_safe_id(req_id)) {
    return write_text(400, "Bad id");
  }
  const auto file = find_session_file(sessions_dir, session_id);
  if (!file) {
    return write_text(404, "Session not found");
  }
  return load_request_detail(*file, req_id).map([&](const auto& detail) {
    return detail ? write_html(200, render_request(session_id, *detail))
                  : write_text(404, "Request not found");
  });
}

Result<Response> route(std::string_view path, const fs::path& sessions_dir) {
  if (path == "/") {
    return serve_index(sessions_dir);
  }
  if (path == "/logo.png") {
    return write_binary(200, "image/png", LOGO_PNG);
  }
  if (const auto rest = after_prefix(path, "/s/")) {
    const std::string_view session_id = rest->substr(0, rest->find('/'));
    const std::string_view tail = rest->substr(session_id.size());
    if (tail.empty()) {
      return serve_session(sessions_dir, session_id);
    }
    if (const auto req_id = after_prefix(tail, "/r/")) {
      return serve_request(sessions_dir, session_id, *req_id);
    }
  }
  return write_text(404, "Not Found");
}

}  // namespace

Result<Response> respond(std::string_view request, const fs::path& sessions_dir) {
  const RequestHead head = parse_request_head(request, INSPECTOR_HEADER_SLOTS);
  if (head.status == RequestHead::Status::Malformed) {
    return write_text(400, "Bad Request");
  }
  // What an incomplete head lacks counts as "GET /".
  if (!head.method.empty() && head.method != "GET") {
    return write_text(405, "Method Not Allowed");
  }
  const std::string_view target = head.target.empty() ? "/" : head.target;
  return route(target.substr(0, target.find('?')), sessions_dir);
}

Response write_text(std::uint16_t status, std::string_view text) {
  return write_response(status, "text/plain; charset=utf-8", std::string(text));
}

}  // namespace quillnest_client::inspector
