#pragma once

#include <optional>
#include <string>

namespace quillnest_client::test {

// Makes a POSIX zone, such as "MSK-3" for three hours east, the process's own while this object
// lives. No other thread may be running.
class TimeZone {
 public:
  explicit TimeZone(const char* zone);
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;
  ~TimeZone();

 private:
  std::optional<std::string> previous_;
};

}  // namespace quillnest_client::test
