#include "inspector/pages.h"

#include <cstddef>
#include <cstdint>

#include <fmt/format.h>

#include "formats/local_time.h"
#include "inspector/body_section.h"
#include "inspector/html.h"
#include "inspector/quantities.h"

namespace quillnest_client::inspector {
namespace {

using namespace fmt::literals;

constexpr std::string_view INDEX_TITLE = "Quillnest inspector";

constexpr std::string_view INDEX_PAGE = R"(<h1>Сессии</h1>
<div class="card">
  <table>
    <thead><tr><th>Время</th><th>Протокол</th><th>Hostname</th><th>URL</th><th>Запросов</th></tr></thead>
    <tbody>{rows}</tbody>
  </table>
</div>)";

constexpr std::string_view INDEX_ROW = R"(<tr>
  <td><a href="/s/{id}">{id}</a></td>
  <td>{proto}</td>
  <td>{hostname}</td>
  <td><code>{url}</code></td>
  <td>{count}</td>
</tr>)";

constexpr std::string_view NO_SESSIONS =
    R"(<h1>Сессии</h1><div class="card"><p class="text-dim">Пока нет сессий. )"
    "Запустите quillnest-client в HTTP-режиме — файл появится в "
    "<code>~/.quillnest/sessions/</code>.</p></div>";

constexpr std::string_view SESSION_PAGE = R"(<h1><a href="/">← все сессии</a></h1>
<h2>Сессия {session}</h2>
<div class="card"><div class="meta">
  <div><span class="meta-label">Начало:</span> <code>{start}</code></div>
  <div><span class="meta-label">Протокол:</span> {proto}</div>
  <div><span class="meta-label">Hostname:</span> {hostname}</div>
  <div><span class="meta-label">URL:</span> <code>{url}</code></div>
</div></div>
<div class="card">
  <table>
    <thead><tr><th>Время</th><th>Метод</th><th>Путь</th><th>Статус</th><th>Размер ответа</th><th>Длительность</th></tr></thead>
    <tbody>{rows}</tbody>
  </table>
  <p class="text-dim" style="margin-top:0.75rem;font-size:0.85rem">Страница обновляется автоматически каждые 5 секунд.</p>
</div>
<script>setTimeout(() => location.reload(), 5000);</script>)";

constexpr std::string_view SESSION_ROW = R"(<tr>
  <td><code>{time}</code></td>
  <td>{method}</td>
  <td><a href="/s/{session}/r/{id}"><code>{path}</code></a></td>
  <td class="{status_class}">{status}</td>
  <td>{size}</td>
  <td>{duration}</td>
</tr>)";

constexpr std::string_view NO_REQUESTS =
    R"(<tr><td colspan="6" class="text-dim">Пока нет запросов.</td></tr>)";

constexpr std::string_view REQUEST_PAGE_TOP =
    R"(<h1><a href="/s/{session}">← сессия {session}</a></h1>
<h2>{method} <code>{path}</code></h2>
<div class="card"><div class="meta">
  <div><span class="meta-label">ID:</span> <code>{id}</code></div>
  <div><span class="meta-label">Метод:</span> {method}</div>
  <div><span class="meta-label">Путь:</span> <code>{path}</code></div>
  <div><span class="meta-label">Статус:</span> <span class="{status_class}">{status}</span></div>
  <div><span class="meta-label">Начало:</span> <code>{start}</code></div>
  <div><span class="meta-label">Конец:</span> <code>{end}</code></div>
  <div><span class="meta-label">Размер ответа:</span> {size}</div>
  <div><span class="meta-label">Длительность:</span> {duration}</div>
</div></div>
{note}
)";

constexpr std::string_view UNCHANGED_NOTE =
    R"(<p class="text-dim">Правила не изменили запрос — pre и post идентичны, )"
    "показана одна версия.</p>";

std::string escape_or_dash(std::string_view text) {
  return html_escape(text.empty() ? DASH : text);
}

std::string_view status_class(std::uint16_t status) {
  if (status == 0) {
    return "status status-none";
  }
  if (status < 300) {
    return "status status-ok";
  }
  return status < 400 ? "status status-redirect" : "status status-err";
}

std::string status_text(std::uint16_t status) {
  return status == 0 ? std::string(DASH) : std::to_string(status);
}

std::string time_of_day(std::string_view ts) {
  const auto time = parse_rfc3339(ts);
  return time ? format_local(*time, "%H:%M:%S") : std::string(ts);
}

std::string index_row(const SessionSummary& session) {
  return fmt::format(
      INDEX_ROW, "id"_a = html_escape(session.id), "proto"_a = html_escape(session.header.proto),
      "hostname"_a = escape_or_dash(session.header.hostname),
      "url"_a = html_escape(session.header.remote_url), "count"_a = session.request_count);
}

std::string session_row(std::string_view session_id, const RequestSummary& request) {
  return fmt::format(
      SESSION_ROW, "time"_a = html_escape(time_of_day(request.ts_start)),
      "method"_a = html_escape(request.method), "session"_a = html_escape(session_id),
      "id"_a = html_escape(request.id), "path"_a = html_escape(request.path),
      "status_class"_a = status_class(request.status), "status"_a = status_text(request.status),
      "size"_a = format_size(request.total),
      "duration"_a = format_duration(request.ts_start, request.ts_end));
}

// Enough for the three cards at their worst. Room that stays untouched costs no memory, while a
// page that outgrew its room would be copied.
std::size_t room_for_sections(const RequestDetail& request) {
  constexpr std::size_t MARKUP_BYTES = 8192;
  const std::size_t heads =
      request.req_headers_pre.size() + request.req_headers_post.size() + request.res_headers.size();
  const std::size_t bodies = request.req_body_pre.start.size() +
                             request.req_body_post.start.size() + request.res_body.start.size();
  return MARKUP_BYTES + MAX_ESCAPE_BYTES * (heads + bodies);
}

}  // namespace

std::string render_index(const std::vector<SessionSummary>& sessions) {
  if (sessions.empty()) {
    return shell(INDEX_TITLE, NO_SESSIONS);
  }
  std::string rows;
  for (const SessionSummary& session : sessions) {
    rows += index_row(session);
  }
  return shell(INDEX_TITLE, fmt::format(INDEX_PAGE, "rows"_a = rows));
}

std::string render_session(std::string_view session_id, const SessionHeaderMeta& header,
                           const std::vector<RequestSummary>& requests) {
  std::string rows(requests.empty() ? NO_REQUESTS : "");
  for (std::size_t left = requests.size(); left > 0; --left) {
    rows += session_row(session_id, requests[left - 1]);
  }
  const std::string body = fmt::format(
      SESSION_PAGE, "session"_a = html_escape(session_id), "start"_a = html_escape(header.ts),
      "proto"_a = html_escape(header.proto), "hostname"_a = escape_or_dash(header.hostname),
      "url"_a = html_escape(header.remote_url), "rows"_a = rows);
  return shell(fmt::format("Сессия {}", session_id), body);
}

std::string render_request(std::string_view session_id, const RequestDetail& request) {
  const bool unchanged =
      request.req_headers_pre == request.req_headers_post && !request.req_bodies_differ;
  std::string page =
      shell_start(fmt::format("{} {} — {}", request.method, request.path, session_id));
  page += fmt::format(
      REQUEST_PAGE_TOP, "session"_a = html_escape(session_id), "id"_a = html_escape(request.id),
      "method"_a = html_escape(request.method), "path"_a = html_escape(request.path),
      "status_class"_a = status_class(request.status), "status"_a = status_text(request.status),
      "start"_a = html_escape(request.ts_start), "end"_a = html_escape(request.ts_end),
      "size"_a = format_size(request.total),
      "duration"_a = format_duration(request.ts_start, request.ts_end),
      "note"_a = unchanged ? UNCHANGED_NOTE : "");

  page.reserve(page.size() + room_for_sections(request));
  render_body_section(page, "Запрос (pre-rules, как прилетело с туннеля)", request.req_headers_pre,
                      request.req_body_pre);
  page += '\n';
  if (!unchanged) {
    render_body_section(page, "Запрос (post-rules, ушло на локалку)", request.req_headers_post,
                        request.req_body_post);
  }
  page += '\n';
  render_body_section(page, "Ответ", request.res_headers, request.res_body);
  page += SHELL_END;
  return page;
}

}  // namespace quillnest_client::inspector
