#include "runtime/event_loop.h"

#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/console.h"

namespace quillnest_client {
namespace {

namespace asio = boost::asio;

thread_local EventLoop* running_loop = nullptr;

void report(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& exception) {
    console::error("Внутренняя ошибка: {}", exception.what());
  }
}

}  // namespace

EventLoop::EventLoop() : context_(BOOST_ASIO_CONCURRENCY_HINT_1) {
  // Asio opens its descriptors with the first timer or socket. Later there may be none to be had.
  const asio::steady_timer first_timer(context_);
}

EventLoop& EventLoop::current() {
  return *running_loop;
}

void EventLoop::run() {
  running_loop = this;
  context_.run();
  running_loop = nullptr;
}

void EventLoop::drop_tasks() {
  const std::lock_guard lock(drop_lock_);
  context_.shutdown();
}

void EventLoop::spawn(Task<> task, std::function<void()> on_end) {
  auto finish = [on_end = std::move(on_end)](const std::exception_ptr& failure) {
    if (failure) {
      report(failure);
    }
    if (on_end) {
      on_end();
    }
  };
  // On its own, co_spawn would run the task's first step inside the caller.
  asio::post(context_, [this, task = std::move(task), finish = std::move(finish)]() mutable {
    asio::co_spawn(executor(), std::move(task), std::move(finish));
  });
}

void EventLoop::resume(Continuation task) {
  const std::lock_guard lock(drop_lock_);
  asio::post(context_, std::move(task));
}

}  // namespace quillnest_client
