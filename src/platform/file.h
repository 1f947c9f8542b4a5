#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/error.h"

// Plain file input and output. Every function blocks its thread; failures carry the system's text.
namespace quillnest_client {

Result<Descriptor> open_for_reading(const std::filesystem::path& path);

// One read; 0 is the end of the file.
Result<std::size_t> read_some(int descriptor, std::span<char> buffer);

Result<std::string> read_file(const std::filesystem::path& path);

Result<> write_all(int descriptor, std::string_view bytes);

}  // namespace quillnest_client
