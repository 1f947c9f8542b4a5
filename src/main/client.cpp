#include "main/client.h"

#include <array>

#include "formats/text.h"
#include "main/control_messages.h"
#include "main/key_file.h"
#include "platform/console.h"
#include "rule/rule_frame.h"

namespace quillnest_client {
namespace {

constexpr std::size_t CONTROL_REPLY_MAX = 1024;
constexpr std::size_t RULE_READ_CHUNK = 4096;

Result<> expect_reply(const Result<std::string>& bytes, std::string_view expected,
                      std::string_view complaint) {
  const auto reply = bytes.and_then(decode_reply);
  if (!reply) {
    return fail(reply.error());
  }
  return *reply == expected ? success() : fail("{}", complaint);
}

}  // namespace

Task<Result<Handshake>> Client::handshake(ConnectProto mode, std::string_view hostname,
                                          std::uint16_t remote_port) {
  const auto token = read_token();
  if (!token) {
    co_return fail(token.error());
  }
  if (const auto agreed = co_await agree_on_version(); !agreed) {
    co_return fail(agreed.error());
  }
  if (const auto authorised = co_await authorise(*token); !authorised) {
    co_return fail(authorised.error());
  }
  auto rules = co_await set_options(options_message(mode, hostname, remote_port));
  if (!rules) {
    co_return fail(rules.error());
  }
  auto public_address = co_await request_address();
  if (!public_address) {
    co_return fail(public_address.error());
  }
  console::print("Для подключения используйте: {}", *public_address);
  co_return Handshake{std::move(*rules), std::move(*public_address)};
}

Task<Result<>> Client::send_packet(std::string_view message) {
  if (const auto written = co_await server_stream_.writer.write_all(message); !written) {
    co_return fail("Ошибка обмена данными с сервером. {}", CONNECTION_ADVICE);
  }
  co_return success();
}

Task<Result<std::string>> Client::receive_packet() {
  std::array<char, CONTROL_REPLY_MAX> buffer;
  const auto bytes = co_await server_stream_.reader.read_some(buffer);
  if (!bytes) {
    co_return fail("Ошибка получения данных от сервера. {}", CONNECTION_ADVICE);
  }
  co_return std::string(*bytes);
}

Task<Result<std::string>> Client::ask(std::string message) {
  if (const auto sent = co_await send_packet(message); !sent) {
    co_return fail(sent.error());
  }
  co_return co_await receive_packet();
}

Task<Result<>> Client::agree_on_version() {
  const auto bytes = co_await ask(fmt::format("EHLO.{}", PROTOCOL_VERSION));
  co_return bytes.and_then(decode_reply).and_then(check_version);
}

Task<Result<>> Client::authorise(std::string_view token) {
  const auto bytes = co_await ask(fmt::format("AUTH.{}", token));
  co_return expect_reply(bytes, "AUTH.OK", "Ошибка авторизации");
}

Task<Result<rule::RuleList>> Client::set_options(std::string message) {
  const auto bytes = co_await ask(std::move(message));
  std::string first_rule_bytes;
  if (const auto rest = bytes ? rules_behind_options_reply(*bytes) : std::nullopt) {
    first_rule_bytes = *rest;
  } else if (const auto set = expect_reply(bytes, "OPTS.OK", "Ошибка настройки подключения");
             !set) {
    co_return fail(set.error());
  }
  co_return co_await read_rules(std::move(first_rule_bytes));
}

Task<Result<rule::RuleList>> Client::read_rules(std::string accumulator) {
  rule::RuleList rules;
  std::size_t used = 0;
  std::array<char, RULE_READ_CHUNK> buffer;
  while (true) {
    auto frame = rule::try_parse_rule_frame(accumulator, used);
    if (!frame) {
      co_return fail(frame.error());
    }
    if (frame->kind == rule::RuleFrame::Kind::End) {
      co_return rules;
    }
    if (frame->kind == rule::RuleFrame::Kind::Parsed) {
      rules.push_back(std::move(frame->rule));
      accumulator.erase(0, frame->used);
      used += frame->used;
      continue;
    }
    const auto bytes = co_await server_stream_.reader.read_some(buffer);
    if (!bytes) {
      co_return fail("Ошибка чтения RULE от сервера");
    }
    if (bytes->empty()) {
      co_return fail("сервер закрыл соединение до завершения передачи правил");
    }
    accumulator += *bytes;
  }
}

Task<Result<std::string>> Client::request_address() {
  const auto bytes = co_await ask("CONN");
  const auto reply = bytes.and_then(decode_reply);
  if (!reply) {
    co_return fail(reply.error());
  }
  const auto address = after_prefix(*reply, "CONN.");
  if (!address) {
    co_return fail("Неверный формат ответа на подключение");
  }
  co_return std::string(*address);
}

}  // namespace quillnest_client
