#pragma once

#include <string>
#include <string_view>

namespace quillnest_client::inspector {

// The card of one HTTP message; head and body may be any bytes. The head and a text body are shown
// whole, a binary body as a hex dump of its start.
std::string render_body_section(std::string_view title, std::string_view head,
                                std::string_view body);

}  // namespace quillnest_client::inspector
