#pragma once

// The client runs for weeks, so what one huge body or page has needed must not stay with it.
namespace quillnest_client {

// From now on, whenever one is freed. Call it before any other thread starts.
void return_large_blocks_to_the_system();

// Small blocks are kept for reuse until this is called. It takes a moment, and is meant for after
// work that has freed a great many.
void return_small_blocks_to_the_system();

}  // namespace quillnest_client
