#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Sizes and durations with their units. The results hold nothing that needs escaping.
namespace quillnest_client::inspector {

// As in "1023 Б", "1.5 КБ" and "12.0 МБ".
std::string format_size(std::uint64_t bytes);

// As in "999 мс" and "1.50 с". A dash unless both are RFC 3339 times, the end not before the start.
std::string format_duration(std::string_view ts_start, std::string_view ts_end);

}  // namespace quillnest_client::inspector
