#include "inspector/line_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/console.h"
#include "platform/file.h"

namespace quillnest_client::inspector {

struct LineQueue::State {
  std::size_t max_bytes = 0;
  std::deque<std::string> lines;
  std::size_t bytes = 0;  // of `lines` and of the line being written
  bool accepting = true;
  bool failure_reported = false;
  std::condition_variable changed;
};

namespace {

// What all queues have yet to write. Its lock also guards each queue's State.
struct Backlog {
  std::mutex lock;
  std::size_t bytes = 0;
  std::condition_variable emptied;
};

Backlog& backlog() {
  // Never destroyed: writers are not joined.
  static auto* const instance = new Backlog;
  return *instance;
}

void end_recording(LineQueue::State& queue, const Error& reason) {
  std::unique_lock lock(backlog().lock);
  queue.accepting = false;
  queue.changed.notify_one();
  if (!std::exchange(queue.failure_reported, true)) {
    lock.unlock();
    console::error("inspector: ошибка записи события: {}", reason);
  }
}

// Settles `done` bytes and waits for the next line. Gives nothing when no more will come.
std::optional<std::string> next_line(LineQueue::State& queue, std::size_t done) {
  std::unique_lock lock(backlog().lock);
  queue.bytes -= done;
  backlog().bytes -= done;
  if (backlog().bytes == 0) {
    backlog().emptied.notify_all();
  }
  queue.changed.wait(lock, [&] { return !queue.lines.empty() || !queue.accepting; });
  if (queue.lines.empty()) {
    return std::nullopt;
  }
  std::string line = std::move(queue.lines.front());
  queue.lines.pop_front();
  return line;
}

void recorder_writer_task(Descriptor file, std::shared_ptr<LineQueue::State> queue) {
  Result<> written;
  std::size_t done = 0;
  while (const auto line = next_line(*queue, done)) {
    // After a failure the remaining lines are only taken off the books.
    if (written && !(written = write_all(file.get(), *line))) {
      end_recording(*queue, written.error());
    }
    done = line->size();
  }
}

}  // namespace

Result<LineQueue> LineQueue::start(Descriptor file, std::size_t max_bytes) {
  const auto state = std::make_shared<State>();
  state->max_bytes = max_bytes;
  try {
    std::thread(recorder_writer_task, std::move(file), state).detach();
  } catch (const std::system_error& refusal) {
    return fail(Error{refusal.what()});
  }
  return LineQueue(state);
}

LineQueue::~LineQueue() {
  if (state_) {
    const std::lock_guard lock(backlog().lock);
    state_->accepting = false;
    state_->changed.notify_one();
  }
}

void LineQueue::send(std::string line) const {
  std::unique_lock lock(backlog().lock);
  if (!state_->accepting) {
    return;
  }
  if (state_->bytes + line.size() > state_->max_bytes) {
    lock.unlock();
    end_recording(*state_, Error{"очередь переполнена"});
    return;
  }
  state_->bytes += line.size();
  backlog().bytes += line.size();
  state_->lines.push_back(std::move(line));
  lock.unlock();
  state_->changed.notify_one();
}

void wait_for_queued_lines(std::chrono::milliseconds patience) {
  std::unique_lock lock(backlog().lock);
  backlog().emptied.wait_for(lock, patience, [] { return backlog().bytes == 0; });
}

}  // namespace quillnest_client::inspector
