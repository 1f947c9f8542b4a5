// Measures the client and prints one Markdown table. Exits with 1 if a target is missed.

#include <sys/resource.h>

#include <array>
#include <cstdlib>
#include <exception>

#include "bench/measurement.h"
#include "platform/console.h"
#include "support/private_network.h"

namespace quillnest_client::bench {
namespace {

constexpr std::array<std::size_t, 5> WIDTHS = {43, 24, 36, 15, 19};

void print_cells(const std::array<std::string, WIDTHS.size()>& cells) {
  std::string line = "|";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    line += fmt::format(" {:{}} |", cells[i], WIDTHS[i]);
  }
  console::print("{}", line);
}

void allow_many_descriptors() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

bool run() {
  test::enter_private_network();
  allow_many_descriptors();

  print_cells({"work", "client", "beside", "ratio", "target"});
  print_cells({"---", "---", "---", "---", "---"});
  bool all_met = true;
  for (const auto measure : {measure_speed, measure_body_rules, measure_inspector_pages,
                             measure_large_pages, measure_footprint, soak}) {
    for (const Row& row : measure()) {
      print_cells(
          {row.work, row.client, row.beside, row.ratio, row.target + (row.met ? "" : " MISSED")});
      all_met = all_met && row.met;
    }
  }
  return all_met;
}

}  // namespace
}  // namespace quillnest_client::bench

int main() try {
  return quillnest_client::bench::run() ? EXIT_SUCCESS : EXIT_FAILURE;
} catch (const std::exception& failure) {
  quillnest_client::console::error("benchmark failed: {}", failure.what());
  return EXIT_FAILURE;
}
