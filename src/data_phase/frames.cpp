#include "data_phase/frames.h"

#include <algorithm>

#include <fmt/format.h>

#include "formats/text.h"

namespace quillnest_client::data_phase {
namespace {

using Kind = ServerMessage::Kind;
using Status = ParseResult::Status;

constexpr std::size_t TAG_BYTES = 4;
constexpr std::size_t FIELDS_START = TAG_BYTES + 1;
constexpr std::string_view DATA_TAG = "MESG";

ParseResult complete(std::size_t length, ServerMessage message) {
  return {length > MAX_FRAME_BYTES ? Status::Invalid : Status::Complete, length,
          std::move(message)};
}

ParseResult incomplete(std::string_view bytes) {
  return {bytes.size() > MAX_FRAME_BYTES ? Status::Invalid : Status::Incomplete};
}

ParseResult invalid() {
  return {Status::Invalid};
}

std::size_t end_of_digits(std::string_view bytes, std::size_t start) {
  return std::find_if_not(bytes.begin() + start, bytes.end(), is_ascii_digit) - bytes.begin();
}

ParseResult parse_open_or_close(std::string_view bytes, Kind kind) {
  const std::size_t end = end_of_digits(bytes, FIELDS_START);
  // An id has no terminator: "TCPO.4" may yet become "TCPO.42", so wait for a non-digit.
  if (end == bytes.size()) {
    return incomplete(bytes);
  }
  if (end == FIELDS_START) {
    return invalid();
  }
  return complete(end, {kind, std::string(bytes.substr(FIELDS_START, end - FIELDS_START))});
}

ParseResult parse_data(std::string_view bytes) {
  const std::size_t id_end = bytes.find('.', FIELDS_START);
  if (id_end == std::string_view::npos) {
    return incomplete(bytes);
  }
  const std::size_t count_start = id_end + (bytes.substr(id_end + 1).starts_with('+') ? 2 : 1);
  const std::size_t count_end = end_of_digits(bytes, count_start);
  if (count_start == bytes.size()) {
    return incomplete(bytes);
  }

  // More digits can only make the count larger, so it is judged before its dot has arrived.
  const auto count = parse_decimal<std::size_t>(bytes.substr(count_start, count_end - count_start));
  const std::size_t payload_start = count_end + 1;
  if (!count || *count > MAX_FRAME_BYTES || payload_start + *count > MAX_FRAME_BYTES ||
      (count_end < bytes.size() && bytes[count_end] != '.')) {
    return invalid();
  }
  if (bytes.size() < payload_start + *count) {
    return incomplete(bytes);
  }
  return complete(payload_start + *count,
                  {Kind::Data, decode_lossy(bytes.substr(FIELDS_START, id_end - FIELDS_START)),
                   bytes.substr(payload_start, *count)});
}

}  // namespace

ParseResult try_parse(std::string_view bytes, ModeTags tags) {
  if (bytes.size() < FIELDS_START) {
    return incomplete(bytes);
  }
  const std::string_view tag = bytes.substr(0, TAG_BYTES);
  const bool has_dot = bytes[TAG_BYTES] == '.';
  if (tag == "PING" || tag == "PONG") {
    return complete(has_dot ? FIELDS_START : TAG_BYTES, {tag == "PING" ? Kind::Ping : Kind::Pong});
  }
  if (!has_dot) {
    return invalid();
  }
  if (tag == DATA_TAG) {
    return parse_data(bytes);
  }
  if (tag == tags.open || tag == tags.close) {
    return parse_open_or_close(bytes, tag == tags.open ? Kind::Open : Kind::Close);
  }
  if (tag == "ERRR") {
    return complete(bytes.size(),
                    {.kind = Kind::Error, .text = decode_lossy(bytes.substr(FIELDS_START))});
  }
  return complete(FIELDS_START, {Kind::Pong});
}

std::string data_frame(std::string_view id, std::string_view payload) {
  const fmt::format_int count(payload.size());
  std::string frame;
  frame.reserve(FIELDS_START + id.size() + 1 + count.size() + 1 + payload.size());
  frame.append(DATA_TAG).append(1, '.').append(id).append(1, '.');
  frame.append(count.data(), count.size()).append(1, '.').append(payload);
  return frame;
}

}  // namespace quillnest_client::data_phase
