#include "formats/local_time.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <ctime>

#include <fmt/compile.h>

#include "formats/text.h"

namespace quillnest_client {
namespace {

namespace chrono = std::chrono;
using namespace std::chrono_literals;

constexpr std::size_t NANOSECOND_DIGITS = 9;

std::tm local_calendar(chrono::sys_seconds second) {
  const std::time_t count = second.time_since_epoch().count();
  std::tm calendar{};
  ::localtime_r(&count, &calendar);
  return calendar;
}

std::string format_second(chrono::sys_seconds second, const char* strftime_pattern) {
  const std::tm calendar = local_calendar(second);
  std::array<char, 128> text;
  return {text.data(), std::strftime(text.data(), text.size(), strftime_pattern, &calendar)};
}

std::string format_fraction(chrono::nanoseconds fraction) {
  if (fraction == 0ns) {
    return "";
  }
  std::string text = fmt::format(FMT_COMPILE(".{:09}"), fraction.count());
  while (text.ends_with("000")) {
    text.resize(text.size() - 3);
  }
  return text;
}

// In a shape, "0" stands for any digit and "_" for any byte.
bool has_shape(std::string_view text, std::string_view shape) {
  return std::ranges::equal(text, shape, [](char c, char wanted) {
    return wanted == '0' ? is_ascii_digit(c) : wanted == '_' || c == wanted;
  });
}

unsigned number_at(std::string_view text, std::size_t at, std::size_t digits) {
  return parse_decimal<unsigned>(text.substr(at, digits)).value_or(0);
}

std::optional<chrono::sys_seconds> parse_date_and_time(std::string_view text) {
  if (!has_shape(text, "0000-00-00_00:00:00") || !contains("Tt ", text.substr(10, 1))) {
    return std::nullopt;
  }
  const chrono::year_month_day date(chrono::year(static_cast<int>(number_at(text, 0, 4))),
                                    chrono::month(number_at(text, 5, 2)),
                                    chrono::day(number_at(text, 8, 2)));
  const chrono::hours hours(number_at(text, 11, 2));
  const chrono::minutes minutes(number_at(text, 14, 2));
  const chrono::seconds seconds(number_at(text, 17, 2));
  if (!date.ok() || hours > 23h || minutes > 59min || seconds > 60s) {
    return std::nullopt;
  }
  return chrono::sys_days(date) + hours + minutes + seconds;
}

std::optional<chrono::nanoseconds> parse_fraction(std::string_view text) {
  if (text.empty()) {
    return 0ns;
  }
  std::string digits(text.substr(1));
  if (text.front() != '.' || digits.empty() || !std::ranges::all_of(digits, is_ascii_digit)) {
    return std::nullopt;
  }
  digits.resize(NANOSECOND_DIGITS, '0');
  return chrono::nanoseconds(number_at(digits, 0, NANOSECOND_DIGITS));
}

std::optional<chrono::minutes> parse_offset(std::string_view text) {
  if (text == "Z" || text == "z") {
    return 0min;
  }
  if (!has_shape(text, "+00:00") && !has_shape(text, "-00:00")) {
    return std::nullopt;
  }
  const chrono::hours hours(number_at(text, 1, 2));
  const chrono::minutes minutes(number_at(text, 4, 2));
  if (hours > 23h || minutes > 59min) {
    return std::nullopt;
  }
  return text.front() == '-' ? -(hours + minutes) : hours + minutes;
}

}  // namespace

std::string format_rfc3339(Time time) {
  const auto second = chrono::floor<chrono::seconds>(time);
  const std::tm local = local_calendar(second);
  const long offset_minutes = std::abs(local.tm_gmtoff) / 60;
  return fmt::format(FMT_COMPILE("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{}{:02}:{:02}"),
                     local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec, format_fraction(time - second),
                     local.tm_gmtoff < 0 ? '-' : '+', offset_minutes / 60, offset_minutes % 60);
}

std::string format_local(Time time, const char* strftime_pattern) {
  return format_second(chrono::floor<chrono::seconds>(time), strftime_pattern);
}

std::string format_local(const ParsedTime& time, const char* strftime_pattern) {
  return format_second(time.second, strftime_pattern);
}

std::optional<ParsedTime> parse_rfc3339(std::string_view text) {
  constexpr std::size_t FRACTION_AT = std::string_view("2024-05-01T10:00:00").size();
  const std::size_t offset_at = text.find_first_of("Zz+-", FRACTION_AT);
  if (offset_at == std::string_view::npos) {
    return std::nullopt;
  }
  const auto wall_clock = parse_date_and_time(text.substr(0, FRACTION_AT));
  const auto fraction = parse_fraction(text.substr(FRACTION_AT, offset_at - FRACTION_AT));
  const auto offset = parse_offset(text.substr(offset_at));
  if (!wall_clock || !fraction || !offset) {
    return std::nullopt;
  }
  return ParsedTime{*wall_clock - *offset, *fraction};
}

chrono::milliseconds milliseconds_between(const ParsedTime& start, const ParsedTime& end) {
  // The whole difference may not fit in nanoseconds, so its fraction is rounded apart, in the
  // direction that takes the sum toward zero.
  const chrono::seconds whole = end.second - start.second;
  const chrono::nanoseconds fraction = end.fraction - start.fraction;
  const bool negative = whole < 0s || (whole == 0s && fraction < 0ns);
  return whole + (negative ? chrono::ceil<chrono::milliseconds>(fraction)
                           : chrono::floor<chrono::milliseconds>(fraction));
}

}  // namespace quillnest_client
