#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inspector/recorded_body.h"

// What the pages show of a session file. Whatever the file does not tell is empty or 0. Heads and
// bodies are raw bytes; every other string is valid UTF-8.
namespace quillnest_client::inspector {

struct SessionHeaderMeta {
  std::string ts;
  std::string proto;
  std::string hostname;
  std::string remote_url;

  bool operator==(const SessionHeaderMeta&) const = default;
};

struct SessionSummary {
  std::string id;  // the file's name without ".jsonl"
  SessionHeaderMeta header;
  std::uint64_t request_count = 0;

  bool operator==(const SessionSummary&) const = default;
};

struct RequestSummary {
  std::string id;
  std::string ts_start;
  std::string ts_end;
  std::string method;
  std::string path;
  std::uint64_t total = 0;  // bytes of the response
  std::uint16_t status = 0;

  bool operator==(const RequestSummary&) const = default;
};

struct Session {
  SessionHeaderMeta header;
  std::vector<RequestSummary> requests;  // one for each id, in the order in which they first began

  bool operator==(const Session&) const = default;
};

// "pre" is the request as the server sent it, "post" as the rules left it.
struct RequestDetail : RequestSummary {
  std::string req_headers_pre;
  std::string req_headers_post;
  RecordedBody req_body_pre;
  RecordedBody req_body_post;
  std::string res_headers;
  RecordedBody res_body;
  bool req_bodies_differ = false;  // anywhere, also beyond their kept starts

  bool operator==(const RequestDetail&) const = default;
};

}  // namespace quillnest_client::inspector
