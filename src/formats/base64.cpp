#include "formats/base64.h"

#include <absl/strings/escaping.h>

namespace quillnest_client {

std::string encode_base64(std::string_view bytes) {
  return absl::Base64Escape({bytes.data(), bytes.size()});
}

std::optional<std::string> decode_base64(std::string_view text) {
  std::string bytes;
  // Abseil lets white space, missing padding and spare bits pass; none of them encodes back.
  if (!absl::Base64Unescape({text.data(), text.size()}, &bytes) || encode_base64(bytes) != text) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace quillnest_client
