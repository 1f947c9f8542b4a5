#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillnest_client {

// Allows colour on a terminal.
inline constexpr bool ANSI_SUPPORTED = true;

namespace http_proxy {

// The line shown for a finished request. Status 0 means that the response had none.
std::string format_trace(std::uint16_t status, std::string_view method, std::string_view path,
                         std::uint64_t size, bool coloured);

// To standard output, coloured when that is a terminal.
void print_trace(std::uint16_t status, std::string_view method, std::string_view path,
                 std::uint64_t size);

}  // namespace http_proxy
}  // namespace quillnest_client
