#pragma once

#include <cstdint>
#include <string_view>

#include "platform/error.h"

namespace quillnest_client::connect_proto {

// The forwarding mode. It compares and switches like the enumeration inside it.
class ConnectProto {
 public:
  enum Mode : std::uint8_t { Tcp, Http, Udp };

  constexpr ConnectProto(Mode mode) : mode_(mode) {}
  constexpr operator Mode() const { return mode_; }

  // The mode word in any letter case. The error carries the word.
  static Result<ConnectProto> parse(std::string_view word);

  // The mode word in capitals.
  std::string_view word() const;

 private:
  Mode mode_;
};

}  // namespace quillnest_client::connect_proto
