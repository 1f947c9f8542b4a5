// The input is a session file. It is read as the web server reads it, and its pages are rendered.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/json.h"
#include "formats/text.h"
#include "fuzz/property.h"
#include "inspector/pages.h"
#include "inspector/session_lines.h"
#include "inspector/session_reader.h"
#include "support/temp_dir.h"

namespace quillnest_client::inspector {
namespace {

using test::require;

// Each one costs a pass over the file.
constexpr std::size_t MAX_REQUEST_PAGES = 4;

std::vector<json::Value> parse_every_line(std::string_view content) {
  std::vector<json::Value> lines;
  while (!content.empty()) {
    const std::string_view line = content.substr(0, content.find('\n'));
    content.remove_prefix(std::min(line.size() + 1, content.size()));
    if (auto value = json::parse(line)) {
      lines.push_back(std::move(*value));
    }
  }
  return lines;
}

template <typename Collector>
auto collect_all(Collector collector, const std::vector<json::Value>& lines) {
  for (const json::Value& line : lines) {
    collector.add(line);
  }
  return std::move(collector).finish();
}

// The characters that delimit tags and attributes.
std::string markup_of(std::string page) {
  std::erase_if(page, [](char c) { return c != '<' && c != '>' && c != '"'; });
  return page;
}

// `blank` is the same page made from values that hold none of the recorded text.
void check_page(const std::string& page, const std::string& blank) {
  require(is_valid_utf8(page), "a page is valid UTF-8");
  require(markup_of(page) == markup_of(blank), "recorded text never becomes markup");
}

// A letter in place of each byte that could delimit markup; a body stays text or binary.
RecordedBody defused(RecordedBody body) {
  std::ranges::replace_if(
      body.start, [](char c) { return c == '<' || c == '>' || c == '"'; }, 'x');
  return body;
}

RequestDetail blanked(const RequestDetail& request) {
  const bool unchanged =
      request.req_headers_pre == request.req_headers_post && !request.req_bodies_differ;
  return {.req_headers_post = unchanged ? "" : "changed",
          .req_body_pre = defused(request.req_body_pre),
          .req_body_post = defused(request.req_body_post),
          .res_body = defused(request.res_body)};
}

void check_request(const std::filesystem::path& file, const std::vector<json::Value>& lines,
                   std::string_view req_id) {
  const auto request = load_request_detail(file, req_id).value();
  require(request == collect_all(RequestCollector(req_id), lines),
          "skipping lines never changes a request");
  if (request) {
    require(request->req_bodies_differ == (request->req_body_pre != request->req_body_post),
            "bodies compare the same in chunks as whole");
    check_page(render_request(req_id, *request), render_request("", blanked(*request)));
  }
}

void check_session_file(std::string_view content) {
  static const test::TempDir dir;
  const std::filesystem::path file = dir.write("s.jsonl", content);
  const std::vector<json::Value> lines = parse_every_line(content);

  check_page(render_index(list_sessions(dir.path()).value()), render_index({SessionSummary()}));

  const Session session = load_session(file).value();
  require(session == collect_all(SessionCollector(), lines),
          "skipping lines never changes a session");
  check_page(render_session("s", session.header, session.requests),
             render_session("", {}, std::vector<RequestSummary>(session.requests.size())));

  // The seeds use this id, and it is looked up also when no line begins it.
  check_request(file, lines, "1");
  for (std::size_t i = 0; i < std::min(session.requests.size(), MAX_REQUEST_PAGES); ++i) {
    check_request(file, lines, session.requests[i].id);
  }
}

}  // namespace
}  // namespace quillnest_client::inspector

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillnest_client::inspector::check_session_file(quillnest_client::test::as_text(data, size));
  return 0;
}
