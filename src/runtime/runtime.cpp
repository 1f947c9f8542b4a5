#include "runtime/runtime.h"

#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>

#include "platform/memory.h"

namespace quillnest_client {
namespace {

// A loop stops between two steps of its tasks, and a step can be long or even stuck: encoding a
// huge body for its recording, or printing to an output that nobody takes.
constexpr std::chrono::milliseconds DROP_PATIENCE{200};

// Each loop takes three descriptors from the connections, and only the web UI uses more than one.
constexpr int MAX_WORKERS = 16;

std::size_t worker_count() {
  cpu_set_t available;
  const bool known = ::sched_getaffinity(0, sizeof available, &available) == 0;
  return std::clamp(known ? CPU_COUNT(&available) : 0, 2, MAX_WORKERS);
}

}  // namespace

Runtime::Runtime() : loops_(worker_count()), main_task_ended_(::eventfd(0, EFD_CLOEXEC)) {
  if (!main_task_ended_.is_open()) {
    throw std::system_error(errno, std::system_category());
  }
}

Result<Runtime*> Runtime::build() {
  return_large_blocks_to_the_system();
  try {
    static auto* const runtime = new Runtime;
    const InterruptsHeld held;
    for (EventLoop& loop : runtime->loops_) {
      std::thread(&Runtime::work, runtime, std::ref(loop)).detach();
    }
    return runtime;
  } catch (const std::system_error& refusal) {
    return fail(Error{refusal.code().message()});
  } catch (const boost::system::system_error& refusal) {
    return fail(refusal.code());
  }
}

void Runtime::work(EventLoop& loop) {
  const auto keep_running = boost::asio::make_work_guard(loop.executor());
  loop.run();
  // Only the main task's loop is ever stopped.
  loop.drop_tasks();
  main_loop_dropped_.set_value();
}

EventLoop& Runtime::next_background_loop() {
  return loops_[1 + background_turn_++ % (loops_.size() - 1)];
}

void Runtime::run_main_task(Task<> task, const InterruptWatch& interrupt) {
  EventLoop& loop = loops_.front();
  loop.spawn(std::move(task), [this] { ::eventfd_write(main_task_ended_.get(), 1); });

  std::array events{pollfd{interrupt.descriptor().get(), POLLIN},
                    pollfd{main_task_ended_.get(), POLLIN}};
  TEMP_FAILURE_RETRY(::poll(events.data(), events.size(), -1));

  loop.stop();
  main_loop_dropped_.get_future().wait_for(DROP_PATIENCE);
}

}  // namespace quillnest_client
