#include "main/control_messages.h"

#include <algorithm>
#include <array>

#include "formats/text.h"
#include "rule/rule_frame.h"

namespace quillnest_client {

Result<std::string> decode_reply(std::string_view bytes) {
  const std::string reply = decode_lossy(trim(bytes));
  if (const auto text = after_prefix(reply, "ERRR.")) {
    return fail("{}", *text);
  }
  return reply;
}

Result<> check_version(std::string_view reply) {
  const auto text = after_prefix(reply, "EHLO.");
  if (!text) {
    return fail("Неверный формат ответа EHLO");
  }
  const auto version = parse_decimal<std::uint32_t>(*text);
  if (!version) {
    return fail("Неверный формат версии");
  }
  if (*version != PROTOCOL_VERSION) {
    return fail("Несовместимые версии. Требуется обновление приложения");
  }
  return success();
}

std::string options_message(ConnectProto mode, std::string_view hostname,
                            std::uint16_t remote_port) {
  if (mode == ConnectProto::Http && !hostname.empty()) {
    return fmt::format("OPTS.{}.{}", mode.word(), hostname);
  }
  if (mode != ConnectProto::Http && remote_port != 0) {
    return fmt::format("OPTS.{}.{}", mode.word(), remote_port);
  }
  return fmt::format("OPTS.{}", mode.word());
}

std::optional<std::string_view> rules_behind_options_reply(std::string_view bytes) {
  const std::string_view rest = trim_start(after_prefix(trim_start(bytes), "OPTS.OK").value_or(""));
  if (rest.empty() || !rule::RULE_TAG.starts_with(rest.substr(0, rule::RULE_TAG.size()))) {
    return std::nullopt;
  }
  return rest;
}

bool is_fatal_handshake_error(std::string_view message) {
  constexpr std::array<std::string_view, 5> PHRASES = {
      "токен не валиден", "истекло время жизни", "несовместимые версии",
      "quillnest.key",    "ошибка авторизации",
  };
  const std::string lower = to_lower(message);
  return std::ranges::any_of(PHRASES, [&](auto phrase) { return contains(lower, phrase); });
}

}  // namespace quillnest_client
