#include "main/command_line.h"

#include <string_view>

#include "formats/text.h"

namespace quillnest_client {
namespace {

constexpr std::string_view USAGE =
    "Использование:\n"
    "{0} HTTP <локальный порт> [<имя хоста>]\n"
    "\t<локальный порт>\tпорт, на который будет выполняться переадресация HTTP трафика\n"
    "\t<имя хоста>\t\tодно из имён поддомена, указанное в панели управления (для платных тарифов)\n"
    "{0} TCP <локальный порт> [<внешний порт>]\n"
    "\t<локальный порт>\tпорт, на который будет выполняться переадресация TCP трафика\n"
    "\t<внешний порт>\t\tодин из портов, указанный в панели управления (для платных тарифов)\n"
    "{0} UDP <локальный порт> [<внешний порт>]\n"
    "\t<локальный порт>\tпорт, на который будет выполняться переадресация UDP трафика\n"
    "\t<внешний порт>\t\tодин из UDP-портов, указанный в панели управления "
    "(только для тарифа «Тервида»)";

Result<std::uint16_t> parse_port(std::string_view text, std::string_view name_in_usage) {
  const auto port = parse_decimal<std::uint16_t>(text);
  if (!port || *port == 0) {
    return fail("Укажите {} в диапазоне 1..=65535", name_in_usage);
  }
  return *port;
}

}  // namespace

Result<Settings> parse_command_line(std::span<const char* const> arguments) {
  if (arguments.size() < 3) {
    const std::string program = arguments.empty() ? "" : decode_lossy(arguments[0]);
    return fail(USAGE, program.empty() ? "quillnest-client" : program);
  }
  const auto mode = ConnectProto::parse(arguments[1]);
  if (!mode) {
    return fail("Поддерживаемые протоколы: HTTP, TCP и UDP");
  }
  const auto local_port = parse_port(arguments[2], "<локальный порт>");
  if (!local_port) {
    return fail(local_port.error());
  }

  Settings settings{*mode, *local_port};
  if (*mode == ConnectProto::Http) {
    settings.hostname = arguments.size() > 3 ? decode_lossy(arguments[3]) : "";
  } else if (arguments.size() == 4) {
    const auto remote_port = parse_port(arguments[3], "<внешний порт>");
    if (!remote_port) {
      return fail(remote_port.error());
    }
    settings.remote_port = *remote_port;
  }
  return settings;
}

}  // namespace quillnest_client
