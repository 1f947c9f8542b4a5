#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What every page is made with.
namespace quillnest_client::inspector {

// Shown where a value is missing.
inline constexpr std::string_view DASH = "—";

// Makes a text safe between tags and in an attribute that stands in double quotes.
std::string html_escape(std::string_view text);
void append_escaped(std::string& page, std::string_view text);

// The most that one byte can become.
inline constexpr std::size_t MAX_ESCAPE_BYTES = std::string_view("&quot;").size();

// A whole document. The title is plain text; the body is markup.
std::string shell(std::string_view title, std::string_view body);

// The same in two pieces, for a body too large to be copied.
std::string shell_start(std::string_view title);
inline constexpr std::string_view SHELL_END = "\n</main>\n</body>\n</html>";

}  // namespace quillnest_client::inspector
