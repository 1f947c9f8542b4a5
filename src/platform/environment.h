#pragma once

#include <filesystem>
#include <optional>
#include <string>

// What the process can learn about its surroundings.
namespace quillnest_client {

std::optional<std::string> environment_variable(const char* name);

// HOME when it is set and not empty, else the current user's entry in the user database.
std::optional<std::filesystem::path> home_directory();

std::optional<std::filesystem::path> executable_directory();

}  // namespace quillnest_client
