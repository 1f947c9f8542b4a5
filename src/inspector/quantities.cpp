#include "inspector/quantities.h"

#include <chrono>

#include <fmt/format.h>

#include "formats/local_time.h"
#include "inspector/html.h"

namespace quillnest_client::inspector {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t KIB = 1024;
constexpr std::uint64_t MIB = 1024 * KIB;

}  // namespace

std::string format_size(std::uint64_t bytes) {
  if (bytes < KIB) {
    return fmt::format("{} Б", bytes);
  }
  if (bytes < MIB) {
    return fmt::format("{:.1f} КБ", static_cast<double>(bytes) / KIB);
  }
  return fmt::format("{:.1f} МБ", static_cast<double>(bytes) / MIB);
}

std::string format_duration(std::string_view ts_start, std::string_view ts_end) {
  const auto start = parse_rfc3339(ts_start);
  const auto end = parse_rfc3339(ts_end);
  if (!start || !end) {
    return std::string(DASH);
  }
  const std::chrono::milliseconds duration = milliseconds_between(*start, *end);
  if (duration < 0ms) {
    return std::string(DASH);
  }
  if (duration < 1s) {
    return fmt::format("{} мс", duration.count());
  }
  return fmt::format("{:.2f} с", std::chrono::duration<double>(duration).count());
}

}  // namespace quillnest_client::inspector
