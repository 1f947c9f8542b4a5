#include "inspector/session_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "formats/json.h"
#include "formats/text.h"
#include "inspector/line_reader.h"
#include "inspector/session_lines.h"

namespace quillnest_client::inspector {
namespace {

namespace fs = std::filesystem;

// The carriage return of a CRLF stays on its line: to JSON it is white space.
template <typename Visitor>
Result<> for_each_line(const fs::path& file, Visitor visit) {
  auto reader = LineReader::open(file);
  if (!reader) {
    return fail(reader.error());
  }
  while (true) {
    const auto line = reader->next();
    if (!line) {
      return fail(line.error());
    }
    if (!*line) {
      return success();
    }
    visit(**line);
  }
}

template <typename Collector>
Result<> collect(const fs::path& file, Collector& collector) {
  return for_each_line(file, [&](std::string_view line) {
    if (!collector.may_matter(line)) {
      return;
    }
    if (const auto value = json::parse(line)) {
      collector.add(*value);
    }
  });
}

SessionHeaderMeta read_session_header(const fs::path& file) {
  auto reader = LineReader::open(file);
  if (!reader) {
    return {};
  }
  const auto line = reader->next();
  return line && *line ? parse_session_header(**line) : SessionHeaderMeta();
}

std::uint64_t count_requests(const fs::path& file) {
  std::uint64_t count = 0;
  const auto read =
      for_each_line(file, [&](std::string_view line) { count += has_begin_marker(line) ? 1 : 0; });
  return read ? count : 0;
}

}  // namespace

Result<std::vector<SessionSummary>> list_sessions(const fs::path& dir) {
  std::vector<SessionSummary> sessions;
  std::error_code error;
  fs::directory_iterator entry(dir, error);
  if (error) {
    return sessions;
  }
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const fs::path& file = entry->path();
    std::string id = file.stem();
    if (file.extension() == ".jsonl" && is_valid_utf8(id)) {
      sessions.push_back({std::move(id), read_session_header(file), count_requests(file)});
    }
  }
  if (error) {
    return fail_with_errno(error.value());
  }
  std::ranges::sort(sessions, std::ranges::greater(), &SessionSummary::id);
  return sessions;
}

Result<Session> load_session(const fs::path& file) {
  SessionCollector collector;
  if (const auto read = collect(file, collector); !read) {
    return fail(read.error());
  }
  return std::move(collector).finish();
}

Result<std::optional<RequestDetail>> load_request_detail(const fs::path& file,
                                                         std::string_view req_id) {
  RequestCollector collector(req_id);
  if (const auto read = collect(file, collector); !read) {
    return fail(read.error());
  }
  return std::move(collector).finish();
}

}  // namespace quillnest_client::inspector
