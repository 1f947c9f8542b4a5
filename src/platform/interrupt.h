#pragma once

#include "platform/descriptor.h"

namespace quillnest_client {

// Watches for Ctrl+C. The signal is held back instead of being handled, so it stays pending and
// every thread sees it from the instant it was sent.
//
// If the watch cannot be set up it never fires, and Ctrl+C keeps its default effect.
class InterruptWatch {
 public:
  // On the main thread. All other threads must hold the signal back already: see InterruptsHeld.
  InterruptWatch();

  bool fired() const;

  // Becomes readable when the watch fires.
  const Descriptor& descriptor() const { return signals_; }

 private:
  Descriptor signals_;
};

// While one exists, the calling thread holds Ctrl+C back. Threads that it starts meanwhile, and
// those that they start, do so for good.
class InterruptsHeld {
 public:
  InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  ~InterruptsHeld();
};

}  // namespace quillnest_client
