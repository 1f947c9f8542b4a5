#pragma once

#include <string>
#include <string_view>

#include "inspector/recorded_body.h"

namespace quillnest_client::inspector {

// Appends the card of one HTTP message; head and body may be any bytes. The head is shown whole, a
// text body as far as it was kept, a binary body as a hex dump of its start.
void render_body_section(std::string& page, std::string_view title, std::string_view head,
                         const RecordedBody& body);

}  // namespace quillnest_client::inspector
