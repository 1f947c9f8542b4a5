#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/request_head.h"

namespace quillnest_client::http_proxy {

inline constexpr std::size_t HEADER_SLOTS = 64;

// What the forwarder needs to know of a request head.
struct ParsedHead {
  std::string method;
  std::string path;  // the target as received, with U+FFFD for bytes that are not UTF-8
  std::size_t head_len = 0;
  std::uint64_t content_length = 0;  // 0 also when there is none
  bool is_websocket_upgrade = false;
  bool has_transfer_encoding = false;
};

// Nothing unless `buffer` begins with a complete, well-formed head of at most HEADER_SLOTS headers.
std::optional<ParsedHead> parse_headers(std::string_view buffer);

// A head ends with the first empty line behind its request line, or never. Watching for that line
// lets a request be parsed once, in however many pieces it arrives.
class HeadEndWatch {
 public:
  // Takes the request's next bytes. True for those that bring the line, and for no others.
  bool ends_in(std::string_view bytes);

 private:
  enum class Position { BeforeRequestLine, InLine, AtLineStart, Ended };

  Position position_ = Position::BeforeRequestLine;
};

// The last Content-Length whose value is UTF-8 decides. Nothing if there is none, or it is no
// number.
std::optional<std::uint64_t> extract_content_length(const RequestHead& head);

}  // namespace quillnest_client::http_proxy
