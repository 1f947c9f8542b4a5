#include "formats/local_time.h"

#include <tuple>

#include <gtest/gtest.h>

#include "support/time_zone.h"

namespace quillnest_client {
namespace {

using namespace std::chrono_literals;

constexpr Time MAY_DAY = std::chrono::sys_days(2024y / 5 / 1);

TEST(LocalTime, TimestampsCarryTheLocalOffsetAndTheShortestFraction) {
  const std::tuple<const char*, std::chrono::nanoseconds, std::string_view> cases[] = {
      {"UTC0", 0ns, "2024-05-01T00:00:00+00:00"},
      {"MSK-3", 500ms, "2024-05-01T03:00:00.500+03:00"},
      {"NPT-5:45", 61s + 10us, "2024-05-01T05:46:01.000010+05:45"},
      {"WWW0:30", 100ns, "2024-04-30T23:30:00.000000100-00:30"},
      {"EST5EDT,M3.2.0,M11.1.0", -1ns, "2024-04-30T19:59:59.999999999-04:00"},
  };
  for (const auto& [zone_name, after, text] : cases) {
    const test::TimeZone zone(zone_name);
    EXPECT_EQ(format_rfc3339(MAY_DAY + after), text);
    EXPECT_EQ(format_local(MAY_DAY + after, "%Y-%m-%dT%H:%M:%S"), text.substr(0, 19));
    const ParsedTime parsed = parse_rfc3339(text).value();
    EXPECT_EQ(parsed.second + parsed.fraction, MAY_DAY + after) << text;
  }
}

TEST(LocalTime, OtherSpellingsOfAnInstantAreRead) {
  for (const char* text : {"2024-05-01t00:00:00.25z", "2024-05-01 00:00:00.2500000009999Z",
                           "2024-04-30T23:59:60.25-00:00", "2024-05-01T23:59:00.250+23:59"}) {
    const ParsedTime parsed = parse_rfc3339(text).value();
    EXPECT_EQ(parsed.second + parsed.fraction, MAY_DAY + 250ms) << text;
  }
}

TEST(LocalTime, MalformedAndImpossibleTimesAreRefused) {
  for (const char* text :
       {"", "2024-05-01", "2024-05-01T00:00:00", "2024-05-01_00:00:00Z", "2024-05-01T00:00:00.Z",
        "2024-05-01T00:00:00,5Z", "2024-05-01T00:00:00.5xZ", "2024-05-01T00:00:00Z ",
        "2024-05-01T00:00:00+0300", "2024-05-01T00:00:00+24:00", "2024-05-01T00:00:00+00:60",
        "2024-05-+1T00:00:00Z", "2023-02-29T00:00:00Z", "2024-13-01T00:00:00Z",
        "2024-05-01T24:00:00Z", "2024-05-01T00:60:00Z", "2024-05-01T00:00:61Z"}) {
    EXPECT_FALSE(parse_rfc3339(text)) << text;
  }
}

TEST(LocalTime, DifferencesAreTruncatedTowardZeroOverAnySpan) {
  const std::tuple<const char*, const char*, std::chrono::milliseconds> cases[] = {
      {"2024-05-01T00:00:00.0001Z", "2024-05-01T00:00:00.0019Z", 1ms},
      {"2024-05-01T00:00:00.9999Z", "2024-05-01T00:00:01.0004Z", 0ms},
      {"0000-01-01T00:00:00Z", "9999-12-31T23:59:59.9999Z", 3'652'425 * 24h - 1ms},
  };
  for (const auto& [start_text, end_text, difference] : cases) {
    const ParsedTime start = parse_rfc3339(start_text).value();
    const ParsedTime end = parse_rfc3339(end_text).value();
    EXPECT_EQ(milliseconds_between(start, end).count(), difference.count()) << end_text;
    EXPECT_EQ(milliseconds_between(end, start).count(), -difference.count()) << end_text;
  }
}

}  // namespace
}  // namespace quillnest_client
