#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "inspector/line_queue.h"
#include "platform/error.h"
#include "runtime/task.h"

namespace quillnest_client::inspector {

struct SessionMeta {
  std::string proto;
  std::string hostname;
  std::uint16_t local_port;
  std::string remote_url;
};

// Keeps one HTTP session as a JSON Lines file: a "session" record, then one record per event, in
// the order of the calls. An event only queues its line; it never waits and never fails.
//
// Texts must be valid UTF-8; heads and bodies are any bytes. `kind` is "pre" for the request as it
// came from the server, and "post" for the request as it went to the local service.
class Recorder {
 public:
  // Creates the directory if need be, and in it a new file named after the local time, both for
  // the user's eyes only.
  static Task<Result<Recorder>> create(std::filesystem::path sessions_dir, SessionMeta meta);

  void begin(std::string_view req_id, std::string_view method, std::string_view path) const;
  void req_headers(std::string_view req_id, std::string_view kind, std::string_view head) const;
  void res_headers(std::string_view req_id, std::uint16_t status, std::string_view head) const;
  void end(std::string_view req_id, std::uint16_t status, std::uint64_t total) const;

  // These two record nothing for an empty chunk.
  void req_body(std::string_view req_id, std::string_view kind, std::string_view chunk) const;
  void res_body(std::string_view req_id, std::string_view chunk) const;

  class Record;

 private:
  explicit Recorder(LineQueue line_sender) : line_sender_(std::move(line_sender)) {}

  void emit(Record& record) const;

  LineQueue line_sender_;
};

}  // namespace quillnest_client::inspector
