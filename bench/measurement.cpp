#include "bench/measurement.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

namespace quillnest_client::bench {

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values.at(values.size() / 2);
}

double median_ratio(const std::vector<double>& values, const std::vector<double>& baselines) {
  std::vector<double> ratios(values.size());
  std::ranges::transform(values, baselines, ratios.begin(), std::divides());
  return median(ratios);
}

void ensure(bool holds, std::string_view what) {
  if (!holds) {
    throw std::runtime_error(fmt::format("expected {}", what));
  }
}

Row memory_row(std::string work, std::size_t kib, std::size_t target_mib) {
  return {.work = std::move(work),
          .client = fmt::format("{:.1f} MiB", static_cast<double>(kib) / KIB),
          .target = fmt::format("≤ {} MiB", target_mib),
          .met = kib <= target_mib * KIB};
}

}  // namespace quillnest_client::bench
