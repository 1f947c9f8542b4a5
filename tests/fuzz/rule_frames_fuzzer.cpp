// The input is what the server sends after "OPTS.OK".

#include <string>

#include "formats/text.h"
#include "fuzz/property.h"
#include "rule/rule_frame.h"

namespace quillnest_client::rule {
namespace {

using test::require;

struct Reading {
  RuleList rules;
  enum { Waiting, Ended, Failed } outcome = Waiting;

  bool operator==(const Reading&) const = default;
};

Reading read_stream(std::string_view stream, std::size_t read_size) {
  Reading reading;
  std::string accumulator;
  while (reading.outcome == Reading::Waiting) {
    const auto frame = try_parse_rule_frame(accumulator);
    if (!frame) {
      require(is_valid_utf8(frame.error().message), "a message is UTF-8");
      reading.outcome = Reading::Failed;
    } else if (frame->kind == RuleFrame::Kind::End) {
      reading.outcome = Reading::Ended;
    } else if (frame->kind == RuleFrame::Kind::Parsed) {
      require(frame->used <= accumulator.size(), "a frame lies within the bytes");
      require(is_valid_utf8(frame->rule.from) && is_valid_utf8(frame->rule.to), "a rule is UTF-8");
      reading.rules.push_back(frame->rule);
      accumulator.erase(0, frame->used);
    } else if (stream.empty()) {
      break;
    } else {
      const std::string_view arrived = stream.substr(0, read_size);
      accumulator += arrived;
      stream.remove_prefix(arrived.size());
    }
  }
  return reading;
}

void check(std::string_view stream) {
  require(read_stream(stream, stream.size()) == read_stream(stream, 1),
          "any split of the stream gives the same rules");
  // A changed rule seldom keeps its count right, so the input is also tried with one that is.
  read_stream(fmt::format("RULE.{}.{}", stream.size(), stream), std::string::npos);
}

}  // namespace
}  // namespace quillnest_client::rule

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillnest_client::rule::check(quillnest_client::test::as_text(data, size));
  return 0;
}
