#include "inspector/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

#include "formats/base64.h"
#include "formats/json.h"
#include "formats/local_time.h"
#include "platform/file.h"
#include "runtime/blocking.h"

namespace quillnest_client::inspector {

namespace fs = std::filesystem;

// One line of a session file, built member by member.
class Recorder::Record {
 public:
  explicit Record(std::string_view type) : line_(fmt::format(R"({{"t":"{}")", type)) {}

  Record& text(std::string_view key, std::string_view value) {
    json::append_string(start_member(key), value);
    return *this;
  }

  Record& number(std::string_view key, std::uint64_t value) {
    start_member(key) += std::to_string(value);
    return *this;
  }

  Record& timestamp() { return text("ts", format_rfc3339(std::chrono::system_clock::now())); }

  Record& bytes(std::string_view value) {
    const std::string encoded = encode_base64(value);
    // With room for the quotes and the line's end, so that a large line is not grown again.
    start_member("b64").reserve(line_.size() + encoded.size() + 4);
    line_.append(1, '"').append(encoded).append(1, '"');
    return *this;
  }

  std::string finish() { return std::move(line_.append("}\n")); }

 private:
  std::string& start_member(std::string_view key) {
    return line_.append(",\"").append(key).append("\":");
  }

  std::string line_;
};

namespace {

// Recordings hold cookies and credentials.
constexpr mode_t DIRECTORY_MODE = 0700;
constexpr mode_t FILE_MODE = 0600;

bool create_private_directories(const fs::path& directory) {
  fs::path so_far;
  for (const fs::path& name : directory) {
    ::mkdir((so_far /= name).c_str(), DIRECTORY_MODE);
  }
  std::error_code error;
  return fs::is_directory(directory, error);
}

// Two sessions can start in the same second of local time; the later one gets a suffix.
Descriptor create_new_file(const fs::path& directory, const std::string& session_id) {
  for (int attempt = 1;; ++attempt) {
    const std::string suffix = attempt == 1 ? "" : fmt::format("_{}", attempt);
    const fs::path path = directory / (session_id + suffix + ".jsonl");
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, FILE_MODE));
    if (file.is_open() || errno != EEXIST) {
      return file;
    }
  }
}

Result<Descriptor> start_session_file(const fs::path& sessions_dir, const SessionMeta& meta) {
  if (!create_private_directories(sessions_dir)) {
    return fail("создание ~/.quillnest/sessions");
  }
  Descriptor file = create_new_file(
      sessions_dir, format_local(std::chrono::system_clock::now(), "%Y-%m-%dT%H-%M-%S"));
  if (!file.is_open()) {
    return fail("создание файла сессии");
  }
  const std::string first_line = Recorder::Record("session")
                                     .timestamp()
                                     .text("proto", meta.proto)
                                     .text("hostname", meta.hostname)
                                     .number("local_port", meta.local_port)
                                     .text("remote_url", meta.remote_url)
                                     .finish();
  if (const auto written = write_all(file.get(), first_line); !written) {
    return fail(written.error());
  }
  return file;
}

}  // namespace

Task<Result<Recorder>> Recorder::create(fs::path sessions_dir, SessionMeta meta) {
  auto start_file = [&] { return start_session_file(sessions_dir, meta); };
  auto file = co_await run_blocking(start_file);
  if (!file) {
    co_return fail(file.error());
  }
  auto queue = LineQueue::start(std::move(*file));
  if (!queue) {
    co_return fail(queue.error());
  }
  co_return Recorder(std::move(*queue));
}

void Recorder::begin(std::string_view req_id, std::string_view method,
                     std::string_view path) const {
  emit(Record("begin").text("req", req_id).timestamp().text("method", method).text("path", path));
}

void Recorder::req_headers(std::string_view req_id, std::string_view kind,
                           std::string_view head) const {
  emit(Record("req_headers").text("req", req_id).text("kind", kind).bytes(head));
}

void Recorder::req_body(std::string_view req_id, std::string_view kind,
                        std::string_view chunk) const {
  if (!chunk.empty()) {
    emit(Record("req_body").text("req", req_id).text("kind", kind).bytes(chunk));
  }
}

void Recorder::res_headers(std::string_view req_id, std::uint16_t status,
                           std::string_view head) const {
  emit(Record("res_headers").text("req", req_id).number("status", status).bytes(head));
}

void Recorder::res_body(std::string_view req_id, std::string_view chunk) const {
  if (!chunk.empty()) {
    emit(Record("res_body").text("req", req_id).bytes(chunk));
  }
}

void Recorder::end(std::string_view req_id, std::uint16_t status, std::uint64_t total) const {
  emit(Record("end")
           .text("req", req_id)
           .number("status", status)
           .number("total", total)
           .timestamp());
}

void Recorder::emit(Record& record) const {
  line_sender_.send(record.finish());
}

}  // namespace quillnest_client::inspector
