#include "data_phase/frames.h"

#include <array>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quillnest_client::data_phase {
namespace {

constexpr ModeTags TCP{"TCPO", "TCPC"};

// Every frame of the stream, and then why there is no further one.
std::string describe(std::string_view stream, ModeTags tags = TCP) {
  constexpr std::array KINDS = {"open", "close", "data", "ping", "pong", "error"};
  std::string text;
  while (true) {
    const auto [status, length, message] = try_parse(stream, tags);
    if (status != ParseResult::Status::Complete) {
      return text + (status == ParseResult::Status::Invalid ? "invalid" : "more");
    }
    text += fmt::format("{}({}|{}{}) ", KINDS.at(static_cast<int>(message.kind)), message.id,
                        message.data, message.text);
    stream.remove_prefix(length);
  }
}

TEST(Frames, AStreamIsCutIntoItsFrames) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"PING", "more"},
      {"PINGPONG.PING.", "ping(|) pong(|) ping(|) more"},
      {"TCPO.042", "more"},
      {"TCPO.042MESG.042.3.a.cTCPC.042P", "open(042|) data(042|a.c) close(042|) more"},
      {"MESG..0.MESG.\xFF.+03.abc", "data(|) data(�|abc) more"},
      {"MESG.7.3.ab", "more"},
      {"MESG.7.+", "more"},
      {"HTPO.PING.", "pong(|) ping(|) more"},
      {"ERRR.", "error(|) more"},
      {"ERRR.a\xFF PING.", "error(|a� PING.) more"},
  };
  for (const auto& [stream, frames] : cases) {
    EXPECT_EQ(describe(stream), frames) << stream;
  }
  EXPECT_EQ(describe("TCPO.PING.", {}), "pong(|) ping(|) more");
}

TEST(Frames, AFrontThatCanNeverBecomeAFrameIsInvalidAtOnce) {
  for (const char* front : {"MESGx", "TCPO.x", "TCPC..", "MESG.7..", "MESG.7.-", "MESG.7.+.",
                            "MESG.7.3x", "MESG.7.99999999999999999999999", "MESG.7.67108865"}) {
    EXPECT_EQ(describe(front), "invalid") << front;
  }
  EXPECT_EQ(describe("TCPO.4.MESG.4.1.x"), "open(4|) invalid");
}

TEST(Frames, TheSizeLimitCoversTheWholeFrame) {
  EXPECT_EQ(describe("MESG.7.67108848."), "more");
  EXPECT_EQ(describe("MESG.7.67108849."), "invalid");
  EXPECT_EQ(describe("MESG." + std::string(MAX_FRAME_BYTES, 'x')), "invalid");
}

}  // namespace
}  // namespace quillnest_client::data_phase
