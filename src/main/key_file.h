#pragma once

#include <filesystem>
#include <string>

#include "platform/error.h"

namespace quillnest_client {

// Looks beside the executable, in the home directory, and in ".quillnest" there. The error lists
// the places.
Result<std::filesystem::path> locate_key_file();

// Finds the key file anew and gives its text, trimmed. The token is a secret: never print it.
Result<std::string> read_token();

}  // namespace quillnest_client
