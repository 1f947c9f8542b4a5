#pragma once

#include <string>
#include <utility>

#include <fmt/format.h>
#include <tl/expected.hpp>

namespace quillnest_client {

// A failure, as the one message that the user is shown. A caller that can say it better replaces
// the error with its own.
struct Error {
  std::string message;
};

template <typename T = void>
using Result = tl::expected<T, Error>;

// Converts to a failed Result of any type.
using Failure = tl::unexpected<Error>;

inline Result<> success() {
  return {};
}

template <typename... Args>
Failure fail(fmt::format_string<Args...> format, Args&&... args) {
  return Failure(Error{fmt::format(format, std::forward<Args>(args)...)});
}

// Passes on the error of another Result.
inline Failure fail(Error error) {
  return Failure(std::move(error));
}

// The system's own description of an errno value.
Failure fail_with_errno(int number);

}  // namespace quillnest_client

template <>
struct fmt::formatter<quillnest_client::Error> : fmt::formatter<std::string> {
  auto format(const quillnest_client::Error& error, fmt::format_context& context) const {
    return fmt::formatter<std::string>::format(error.message, context);
  }
};
