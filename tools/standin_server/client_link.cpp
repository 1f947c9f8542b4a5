#include "standin_server/client_link.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "formats/text.h"

namespace quillnest_client::standin {
namespace {

constexpr std::size_t CLIENT_REPLY_READ = 1024;
constexpr std::size_t BUFFER_BYTES = 256 * 1024;  // several of the client's largest frames
constexpr std::size_t FIELDS_START = 5;
constexpr auto NONE = std::string_view::npos;

}  // namespace

ClientLink::ClientLink(Socket socket, const std::vector<std::string>& rules)
    : socket_(std::move(socket)), buffer_(BUFFER_BYTES) {
  expect("EHLO.1");
  send("EHLO.1");
  expect("AUTH.");
  send("AUTH.OK");

  const std::string options = expect("OPTS.");
  mode_ = options.substr(0, options.find('.'));
  mode_argument_ = after_prefix(options, mode_ + '.').value_or("");

  std::string reply = "OPTS.OK";
  for (const std::string& rule : rules) {
    reply += fmt::format("RULE.{}.{}", rule.size(), rule);
  }
  send(reply + "RULE.0.");
  expect("CONN");
}

std::string ClientLink::expect(std::string_view start) {
  const std::string message = socket_.receive();
  if (!message.starts_with(start)) {
    throw std::runtime_error(fmt::format("expected {} from the client", start));
  }
  return message.substr(start.size());
}

void ClientLink::grant(std::string_view public_address) {
  // The client takes all of one read for the address, and trims it. Spaces that fill the read keep
  // the first frame out of it.
  std::string reply = fmt::format("CONN.{}", public_address);
  reply.resize(CLIENT_REPLY_READ, ' ');
  send(reply);
}

bool ClientLink::send(std::string_view frames) {
  const std::lock_guard lock(send_lock_);
  return socket_.send(frames);
}

std::string ClientLink::open_frame(std::string_view id) const {
  return fmt::format("{}.{}PONG.", mode_ == "HTTP" ? "HTPO" : "TCPO", id);
}

std::string ClientLink::close_frame(std::string_view id) const {
  return fmt::format("{}.{}PONG.", mode_ == "HTTP" ? "HTPC" : "TCPC", id);
}

std::string ClientLink::data_frame(std::string_view id, std::string_view payload) {
  return fmt::format("MESG.{}.{}.", id, payload.size()).append(payload);
}

std::optional<ClientFrame> ClientLink::front_frame() const {
  using Kind = ClientFrame::Kind;
  if (pending_.starts_with("PONG")) {
    return ClientFrame{.kind = Kind::Pong, .bytes = pending_.substr(0, 4)};
  }
  if (pending_.size() <= FIELDS_START) {
    return std::nullopt;
  }
  if (pending_.starts_with("TCPC.")) {
    // No terminator: the id ends at a non-digit, or when no more bytes are waiting.
    const std::size_t end = pending_.find_first_not_of("0123456789", FIELDS_START);
    if (end == NONE && socket_.has_input()) {
      return std::nullopt;
    }
    const std::string_view bytes = pending_.substr(0, end);
    return ClientFrame{.kind = Kind::Close, .id = bytes.substr(FIELDS_START), .bytes = bytes};
  }

  const std::size_t id_end = pending_.find('.', FIELDS_START);
  if (id_end == NONE) {
    return std::nullopt;
  }
  const std::string_view id = pending_.substr(FIELDS_START, id_end - FIELDS_START);
  if (pending_.starts_with("HTPC.")) {
    return ClientFrame{.kind = Kind::Close, .id = id, .bytes = pending_.substr(0, id_end + 1)};
  }
  const std::size_t count_end = pending_.find('.', id_end + 1);
  if (count_end == NONE) {
    return std::nullopt;
  }
  const auto count = parse_decimal<std::size_t>(pending_.substr(0, count_end).substr(id_end + 1));
  if (!pending_.starts_with("MESG.") || !count) {
    throw std::runtime_error("the client sent a malformed frame");
  }
  const std::string_view data = pending_.substr(count_end + 1, *count);
  if (data.size() < *count) {
    return std::nullopt;
  }
  return ClientFrame{Kind::Data, id, data, pending_.substr(0, count_end + 1 + *count)};
}

std::optional<ClientFrame> ClientLink::next_frame() {
  while (true) {
    if (const auto frame = front_frame()) {
      pending_.remove_prefix(frame->bytes.size());
      return frame;
    }
    std::ranges::copy(pending_, buffer_.begin());
    const std::string_view more = socket_.receive(std::span(buffer_).subspan(pending_.size()));
    pending_ = {buffer_.data(), pending_.size() + more.size()};
    if (more.empty()) {
      return std::nullopt;
    }
  }
}

}  // namespace quillnest_client::standin
