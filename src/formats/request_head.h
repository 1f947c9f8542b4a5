#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillnest_client {

struct Header {
  std::string_view name;
  std::string_view value;  // raw bytes, without the spaces and tabs around them
};

// What stands at the front of an HTTP/1 request. The views point into the parsed bytes.
struct RequestHead {
  enum class Status { Complete, Incomplete, Malformed };

  Status status = Status::Incomplete;
  std::string_view method;  // these two are empty until they have been read to their end
  std::string_view target;
  std::vector<Header> headers;
  std::size_t length = 0;  // of a complete head: through the empty line that ends it
};

// Follows the grammar of HTTP/1.0 and HTTP/1.1, without folded lines. A line ends in CRLF or in a
// bare LF, and empty lines before the request line are skipped. Bytes from 0x80 up may stand in the
// target and in values. More than `header_slots` headers make a head malformed.
RequestHead parse_request_head(std::string_view bytes, std::size_t header_slots);

}  // namespace quillnest_client
