#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Times as text. What is written is in the machine's time zone. Any thread may call.
namespace quillnest_client {

using Time = std::chrono::system_clock::time_point;

// A time read from text. It may lie in any year from 0 to 9999, of which a Time spans only a few
// centuries.
struct ParsedTime {
  std::chrono::sys_seconds second;
  std::chrono::nanoseconds fraction;  // from zero to less than a second
};

// As in "2024-05-01T10:00:00.250+03:00". The fraction has 0, 3, 6 or 9 digits, the fewest that lose
// nothing; the offset is never "Z".
std::string format_rfc3339(Time time);

// The pattern must give fewer than 128 bytes.
std::string format_local(Time time, const char* strftime_pattern);
std::string format_local(const ParsedTime& time, const char* strftime_pattern);

// The whole text as an RFC 3339 date and time, with "T", "t" or a space between the two. Digits
// beyond the nanosecond are dropped, and a leap second counts as the second after it.
std::optional<ParsedTime> parse_rfc3339(std::string_view text);

// Truncated toward zero; negative when `end` is the earlier one.
std::chrono::milliseconds milliseconds_between(const ParsedTime& start, const ParsedTime& end);

}  // namespace quillnest_client
