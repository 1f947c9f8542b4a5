#include "platform/memory.h"

#include <malloc.h>

namespace quillnest_client {

void return_large_blocks_to_the_system() {
  // Left alone, malloc raises both limits to the largest block that it has seen, and then holds on
  // to that much for each thread.
  ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  ::mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
}

void return_small_blocks_to_the_system() {
  ::malloc_trim(0);
}

}  // namespace quillnest_client
