#pragma once

#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/error.h"
#include "runtime/task.h"

// How tasks await Asio's operations. Only this folder needs to know.
namespace quillnest_client {

using AwaitToken = boost::asio::use_awaitable_t<Task<>::executor_type>;

// For an operation that cannot fail.
inline constexpr AwaitToken AWAIT;

// For an operation that can: its failure goes to `error` instead of being thrown.
inline auto await_into(boost::system::error_code& error) {
  return boost::asio::redirect_error(AWAIT, error);
}

inline Failure fail(const boost::system::error_code& error) {
  return fail(Error{error.message()});
}

// Owns a suspended task, which goes on when this is posted to its loop.
using Continuation = boost::asio::async_result<AwaitToken, void()>::handler_type;

// Suspends the calling task and hands its Continuation to `keep`.
template <typename Keep>
Task<> suspend(Keep keep) {
  return boost::asio::async_initiate<const AwaitToken&, void()>(std::move(keep), AWAIT);
}

}  // namespace quillnest_client
