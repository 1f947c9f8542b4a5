#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace quillnest_client::test {

// How long anything may take before it counts as never happening. Generous, for loaded machines.
inline constexpr std::chrono::seconds PATIENCE{60};

// For conditions that give no sign of their own. Throws when the patience runs out.
template <typename Condition>
void wait_until(const std::string& what, Condition holds) {
  const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("waited in vain for " + what);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace quillnest_client::test
