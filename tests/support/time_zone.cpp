#include "support/time_zone.h"

#include <cstdlib>
#include <ctime>

#include "platform/environment.h"

namespace quillnest_client::test {

TimeZone::TimeZone(const char* zone) : previous_(environment_variable("TZ")) {
  ::setenv("TZ", zone, 1);
  ::tzset();
}

TimeZone::~TimeZone() {
  if (previous_) {
    ::setenv("TZ", previous_->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace quillnest_client::test
