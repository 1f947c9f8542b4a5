#pragma once

#include <string_view>

// The files of the assets folder, compiled into the executable.
namespace quillnest_client::inspector {

extern const std::string_view STYLESHEET;
extern const std::string_view LOGO_PNG;

}  // namespace quillnest_client::inspector
