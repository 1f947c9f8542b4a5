#pragma once

#include <optional>
#include <string>
#include <string_view>

// Base64 in the standard alphabet of RFC 4648, padded, without line breaks.
namespace quillnest_client {

std::string encode_base64(std::string_view bytes);

// Accepts only a text that encode_base64 could have written.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace quillnest_client
