// The input is what the server sends after the handshake.

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "data_phase/frames.h"
#include "data_phase/pending_buffer.h"
#include "formats/text.h"
#include "fuzz/property.h"

namespace quillnest_client::data_phase {
namespace {

using test::require;
using Kind = ServerMessage::Kind;
using Status = ParseResult::Status;

struct Reading {
  std::vector<std::tuple<Kind, std::string, std::string>> frames;
  bool invalid = false;

  bool operator==(const Reading&) const = default;
};

// Goes through the stream as the server reader does, in reads of at most `largest_read` bytes.
Reading read_stream(std::string_view stream, ModeTags tags, std::size_t largest_read) {
  std::minstd_rand random(stream.size());
  Reading reading;
  PendingBuffer pending;
  while (true) {
    const auto [status, length, message] = try_parse(pending.bytes(), tags);
    if (status == Status::Complete) {
      require(length > 0 && length <= pending.bytes().size(), "a frame lies within the bytes");
      require(is_valid_utf8(message.id) && is_valid_utf8(message.text), "texts are UTF-8");
      pending.consume(length);
      reading.frames.emplace_back(message.kind, message.id, message.data);
      // An error's text is whatever has arrived with it, and nothing is read after it.
      if (message.kind == Kind::Error) {
        return reading;
      }
    } else if (status == Status::Invalid || stream.empty()) {
      reading.invalid = status == Status::Invalid;
      return reading;
    } else {
      const std::string_view arrived = stream.substr(0, 1 + random() % largest_read);
      std::ranges::copy(arrived, pending.room().begin());
      pending.commit(arrived.size());
      stream.remove_prefix(arrived.size());
    }
  }
}

void check(std::string_view stream) {
  for (const ModeTags tags : {ModeTags{"TCPO", "TCPC"}, ModeTags{}}) {
    const Reading whole = read_stream(stream, tags, SERVER_READ_CHUNK);
    require(whole == read_stream(stream, tags, 1) && whole == read_stream(stream, tags, 16),
            "any split of the stream gives the same frames");
  }
  const std::string frame = data_frame("7", stream);
  const ParseResult echo = try_parse(frame, {});
  require(echo.length == frame.size() && echo.message.data == stream, "any payload can be framed");
}

}  // namespace
}  // namespace quillnest_client::data_phase

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillnest_client::data_phase::check(quillnest_client::test::as_text(data, size));
  return 0;
}
