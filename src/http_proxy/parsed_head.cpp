#include "http_proxy/parsed_head.h"

#include <algorithm>

#include "formats/text.h"

namespace quillnest_client::http_proxy {
namespace {

bool asks_for_websocket(const Header& header) {
  return equals_ignoring_case(header.name, "upgrade") && is_valid_utf8(header.value) &&
         contains(to_ascii_lower(header.value), "websocket");
}

bool is_transfer_encoding(const Header& header) {
  return equals_ignoring_case(header.name, "transfer-encoding");
}

}  // namespace

std::optional<ParsedHead> parse_headers(std::string_view buffer) {
  const RequestHead head = parse_request_head(buffer, HEADER_SLOTS);
  if (head.status != RequestHead::Status::Complete) {
    return std::nullopt;
  }
  return ParsedHead{
      .method = std::string(head.method),
      .path = decode_lossy(head.target),
      .head_len = head.length,
      .content_length = extract_content_length(head).value_or(0),
      .is_websocket_upgrade = std::ranges::any_of(head.headers, asks_for_websocket),
      .has_transfer_encoding = std::ranges::any_of(head.headers, is_transfer_encoding),
  };
}

bool HeadEndWatch::ends_in(std::string_view bytes) {
  if (position_ == Position::Ended) {
    return false;
  }
  // Carriage returns can be passed over: one that stands before no line feed spoils the head
  // anyway.
  for (const char c : bytes) {
    if (c != '\n') {
      position_ = c == '\r' ? position_ : Position::InLine;
    } else if (position_ == Position::InLine) {
      position_ = Position::AtLineStart;
    } else if (position_ == Position::AtLineStart) {
      position_ = Position::Ended;
      return true;
    }
  }
  return false;
}

std::optional<std::uint64_t> extract_content_length(const RequestHead& head) {
  std::optional<std::uint64_t> length;
  for (const Header& header : head.headers) {
    if (equals_ignoring_case(header.name, "content-length") && is_valid_utf8(header.value)) {
      length = parse_decimal<std::uint64_t>(trim(header.value));
    }
  }
  return length;
}

}  // namespace quillnest_client::http_proxy
