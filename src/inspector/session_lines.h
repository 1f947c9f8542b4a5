#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "formats/json.h"
#include "inspector/session.h"

// What the lines of a session file mean. Nothing here fails: a line that cannot be used changes
// nothing, and a member that is missing or of the wrong type reads as empty or 0.
namespace quillnest_client::inspector {

// A line as the list of sessions takes it: an object of any kind, or an array of up to four strings
// in the order of the fields. If a field is not a string, or is named twice, all four are empty.
SessionHeaderMeta parse_session_header(std::string_view line);

// Goes by the bytes alone, so a line that is still being written already counts.
bool has_begin_marker(std::string_view line);

// The two collectors are given the parsed lines of a file in order. Most of a file is bodies that
// a page does not show; `may_matter` tells so from a line's text, far faster than parsing would.
// Leaving out the lines for which it is false never changes the result.

class SessionCollector {
 public:
  static bool may_matter(std::string_view line);
  void add(const json::Value& line);
  Session finish() && { return std::move(session_); }

 private:
  RequestSummary* find_request(const std::string& req_id);

  Session session_;
  std::unordered_map<std::string, std::size_t> row_by_id_;
};

class RequestCollector {
 public:
  explicit RequestCollector(std::string_view req_id) : req_id_(req_id) {}

  bool may_matter(std::string_view line) const;
  void add(const json::Value& line);

  // Nothing unless some line, of whatever kind, named the request.
  std::optional<RequestDetail> finish() &&;

 private:
  std::string req_id_;
  std::optional<RequestDetail> detail_;
  BodyComparison req_bodies_;
};

}  // namespace quillnest_client::inspector
