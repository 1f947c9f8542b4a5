#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "inspector/recorder.h"

namespace quillnest_client::http_proxy {

inline constexpr std::size_t STATUS_SNIFF_BYTES = 64;
inline constexpr std::size_t RESPONSE_HEAD_LIMIT = 65536;

// The second field of the first line, once that line has ended.
std::optional<std::uint16_t> parse_status_code(std::string_view bytes);

// Watches one response go by, for its trace line and its records. It understands no more of HTTP
// than the first status code and where the first head ends.
class ResponseTap {
 public:
  // `recorder` may be null.
  ResponseTap(std::string req_id, std::string method, std::string path,
              std::shared_ptr<inspector::Recorder> recorder);

  void observe(std::string_view chunk);

  // Prints the trace line and records the end.
  void finish();

 private:
  void record(std::string_view chunk);

  std::string req_id_;
  std::string method_;
  std::string path_;
  std::shared_ptr<inspector::Recorder> recorder_;

  std::uint16_t status_ = 0;  // 0 while none has been found
  std::uint64_t total_ = 0;
  std::string sniffed_;
  std::string pending_head_;
  bool head_recorded_ = false;
};

}  // namespace quillnest_client::http_proxy
