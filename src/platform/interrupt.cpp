#include "platform/interrupt.h"

#include <poll.h>
#include <sys/signalfd.h>

#include <csignal>

namespace quillnest_client {
namespace {

sigset_t interrupt_only() {
  sigset_t signals;
  ::sigemptyset(&signals);
  ::sigaddset(&signals, SIGINT);
  return signals;
}

void hold_interrupts(bool hold) {
  const sigset_t signals = interrupt_only();
  ::pthread_sigmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &signals, nullptr);
}

}  // namespace

InterruptWatch::InterruptWatch() {
  const sigset_t signals = interrupt_only();
  signals_ = Descriptor(::signalfd(-1, &signals, SFD_CLOEXEC));
  hold_interrupts(signals_.is_open());
}

bool InterruptWatch::fired() const {
  pollfd pending{signals_.get(), POLLIN};
  return ::poll(&pending, 1, 0) > 0;
}

InterruptsHeld::InterruptsHeld() {
  hold_interrupts(true);
}

InterruptsHeld::~InterruptsHeld() {
  hold_interrupts(false);
}

}  // namespace quillnest_client
