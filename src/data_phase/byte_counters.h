#pragma once

#include <cstddef>
#include <cstdint>

namespace quillnest_client::data_phase {

// The payload bytes of one TCP or UDP session, shown as two lines on standard output that every
// transfer redraws in place. For the tasks of the session's loop only.
class ByteCounters {
 public:
  // Prints the two lines for the first time.
  ByteCounters();

  void count_sent(std::size_t bytes);      // delivered to the local service
  void count_received(std::size_t bytes);  // read from it

 private:
  void print_stats() const;

  std::uint64_t sent_ = 0;
  std::uint64_t received_ = 0;
};

}  // namespace quillnest_client::data_phase
