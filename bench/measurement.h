#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest_client::bench {

inline constexpr std::size_t KIB = 1024;
inline constexpr std::size_t MIB = 1024 * KIB;

// Each comparison is made this often, its contenders in turn.
inline constexpr int ROUNDS = 9;

template <typename Work>
double seconds_for(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values);

// Of the two figures of each round, so that a slow moment of the machine hits both.
double median_ratio(const std::vector<double>& values, const std::vector<double>& baselines);

// Throws unless the condition holds: a figure from a wrong run is worthless.
void ensure(bool holds, std::string_view what);

// One line of the table.
struct Row {
  std::string work;
  std::string client;
  std::string beside;  // what the client is set against
  std::string ratio;
  std::string target;
  bool met = true;
};

using Rows = std::vector<Row>;

Row memory_row(std::string work, std::size_t kib, std::size_t target_mib);

// The parts of the benchmark.
Rows measure_speed();
Rows measure_body_rules();
Rows measure_inspector_pages();
Rows measure_large_pages();
Rows measure_footprint();
Rows soak();

}  // namespace quillnest_client::bench
