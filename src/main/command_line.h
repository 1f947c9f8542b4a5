#pragma once

#include <span>

#include "main/settings.h"
#include "platform/error.h"

namespace quillnest_client {

// `arguments` begin with the program's name. The error is the whole text to show to the user.
Result<Settings> parse_command_line(std::span<const char* const> arguments);

}  // namespace quillnest_client
