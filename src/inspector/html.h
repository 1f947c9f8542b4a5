#pragma once

#include <string>
#include <string_view>

// What every page is made with.
namespace quillnest_client::inspector {

// Shown where a value is missing.
inline constexpr std::string_view DASH = "—";

// Makes a text safe between tags and in an attribute that stands in double quotes.
std::string html_escape(std::string_view text);

// A whole document. The title is plain text; the body is markup.
std::string shell(std::string_view title, std::string_view body);

}  // namespace quillnest_client::inspector
