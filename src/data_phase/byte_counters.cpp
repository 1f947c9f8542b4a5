#include "data_phase/byte_counters.h"

#include "platform/console.h"

namespace quillnest_client::data_phase {

ByteCounters::ByteCounters() {
  console::print("Передано байт: 0\nПринято байт: 0");
}

void ByteCounters::count_sent(std::size_t bytes) {
  sent_ += bytes;
  print_stats();
}

void ByteCounters::count_received(std::size_t bytes) {
  received_ += bytes;
  print_stats();
}

void ByteCounters::print_stats() const {
  // Up two lines, then each line again with the rest of it erased.
  console::print("\x1b[2A\rПередано байт: {}\x1b[K\nПринято байт: {}\x1b[K", sent_, received_);
}

}  // namespace quillnest_client::data_phase
