#include "main/connect_proto.h"

#include <array>

#include "formats/text.h"

namespace quillnest_client::connect_proto {

Result<ConnectProto> ConnectProto::parse(std::string_view word) {
  for (const ConnectProto proto : {Tcp, Http, Udp}) {
    // No character beyond ASCII has only letters of these words as its capital.
    if (equals_ignoring_case(word, proto.word())) {
      return proto;
    }
  }
  return fail("{}", word);
}

std::string_view ConnectProto::word() const {
  constexpr std::array<std::string_view, 3> WORDS = {"TCP", "HTTP", "UDP"};
  return WORDS[mode_];
}

}  // namespace quillnest_client::connect_proto
