#include "runtime/blocking.h"

#include <exception>
#include <future>
#include <system_error>
#include <thread>

#include "runtime/completion.h"
#include "runtime/event_loop.h"

namespace quillnest_client {

Task<Result<>> run_on_own_thread(std::function<void()> work) {
  EventLoop& loop = EventLoop::current();
  Result<> outcome;

  // The thread starts while a failure to start it can still be returned, and then waits to be
  // handed the suspended task. Holding that task keeps `work` and `outcome` alive.
  std::promise<Continuation> hand_over;
  auto body = [&loop, &work, &outcome, handed = hand_over.get_future()]() mutable {
    Continuation caller = handed.get();
    try {
      work();
    } catch (const std::exception& exception) {
      outcome = fail(Error{exception.what()});
    }
    loop.resume(std::move(caller));
  };
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& refusal) {
    co_return fail(Error{refusal.what()});
  }

  const auto keep = [&hand_over](Continuation self) { hand_over.set_value(std::move(self)); };
  co_await suspend(keep);
  co_return outcome;
}

}  // namespace quillnest_client
