#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The frames that follow the handshake. They stand back to back, with no length prefix and no
// separator:
//
//   MESG.<id>.<count>.<count bytes>   data, in both directions
//   <open tag>.<digits>               a new caller; ends before the first byte that is no digit
//   <close tag>.<digits>              likewise
//   PING, PONG                        keep-alive; the server may add a dot
//   ERRR.<text>                       runs to the end of all that has been received
namespace quillnest_client::data_phase {

inline constexpr std::size_t MAX_FRAME_BYTES = 64 * 1024 * 1024;

// The most that a local reader takes from its TCP connection for one data frame.
inline constexpr std::size_t LOCAL_TCP_READ_CHUNK = 32768;

// The tags with which a mode opens and closes an id. UDP mode has none.
struct ModeTags {
  std::string_view open;
  std::string_view close;
};

struct ServerMessage {
  enum class Kind { Open, Close, Data, Ping, Pong, Error };

  Kind kind = Kind::Pong;
  std::string id;         // of Open, Close and Data. It is text: "07" is not "7"
  std::string_view data;  // of Data; points into the parsed bytes
  std::string text;       // of Error
};

struct ParseResult {
  enum class Status {
    Complete,
    Incomplete,
    Invalid,  // no further bytes can make a frame of this, or none within MAX_FRAME_BYTES
  };

  Status status = Status::Incomplete;
  std::size_t length = 0;  // bytes that a complete frame occupies
  ServerMessage message;
};

// Reads the frame at the front of `bytes`. An unknown tag with its dot counts as a Pong.
ParseResult try_parse(std::string_view bytes, ModeTags tags);

std::string data_frame(std::string_view id, std::string_view payload);

}  // namespace quillnest_client::data_phase
