#include "platform/error.h"

#include <system_error>

namespace quillnest_client {

Failure fail_with_errno(int number) {
  return fail(Error{std::system_category().message(number)});
}

}  // namespace quillnest_client
