#pragma once

#include <cstdint>
#include <string_view>

// The service's addresses. They are fixed when the client is built: see the top CMakeLists.txt.
namespace quillnest_client {

inline constexpr std::uint16_t SERVER_PORT = 6565;

// The server's host name, a colon and SERVER_PORT.
extern const std::string_view SERVER_ADDRESS;

extern const std::string_view SIGNUP_URL;
extern const std::string_view SERVICE_HOME_URL;

}  // namespace quillnest_client
