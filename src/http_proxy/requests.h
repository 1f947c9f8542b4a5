#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "http_proxy/parsed_head.h"
#include "runtime/tcp.h"

namespace quillnest_client::http_proxy {

struct RequestState {
  enum class Phase {
    Head,       // gathering the head
    Buffering,  // holding the body back until the body rules can see all of it
    Streaming,  // passing later bytes through unchanged
  };

  std::string head_buf;  // in Head all that has arrived, in Buffering the head as received
  std::string body_buf;  // changed through Requests alone, which keeps the total
  HeadEndWatch head_end;
  std::string method;
  std::string path;
  std::uint64_t content_length = 0;
  std::optional<WriteHalf> local_writer;  // none when the service could not be reached
  Phase phase = Phase::Head;
};

// The open requests of one session, by id. Only the server reader touches them, so a reference to
// a request stays valid across waits, until that request is removed.
class Requests {
 public:
  // Replaces an earlier request under the id.
  void open(const std::string& req_id);

  // Null when the id is not open.
  RequestState* find(const std::string& req_id);

  // The request's local service, if it has one, reads the end of its input.
  void remove(const std::string& req_id);

  void hold_body(RequestState& request, std::string_view bytes);
  std::string take_body(RequestState& request);

  // Of all requests together.
  std::size_t held_body_bytes() const { return held_body_bytes_; }

  // The id of the request that holds the most. At least one must be open.
  std::string largest_holder() const;

 private:
  std::unordered_map<std::string, RequestState> by_id_;
  std::size_t held_body_bytes_ = 0;
};

}  // namespace quillnest_client::http_proxy
