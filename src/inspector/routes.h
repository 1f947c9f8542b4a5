#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error.h"

// What the web UI answers:
//
//   /                          the sessions
//   /s/<session>               the requests of one session
//   /s/<session>/r/<request>   one request
//   /logo.png
namespace quillnest_client::inspector {

struct Response {
  std::string head;  // through the empty line
  std::string body;
};

// `request` is all that the browser has sent. Blocks while it reads the session files, and fails
// when one cannot be read.
Result<Response> respond(std::string_view request, const std::filesystem::path& sessions_dir);

Response write_text(std::uint16_t status, std::string_view text);

}  // namespace quillnest_client::inspector
