#include "main/inspector_setup.h"

#include <utility>

#include "formats/text.h"
#include "inspector/web_server.h"
#include "platform/console.h"
#include "platform/environment.h"

namespace quillnest_client {
namespace {

constexpr std::uint16_t DEFAULT_INSPECTOR_PORT = 4040;

Result<std::filesystem::path> sessions_dir() {
  const auto home = home_directory();
  if (!home) {
    return fail("Не удалось получить домашнюю директорию");
  }
  return *home / ".quillnest" / "sessions";
}

std::uint16_t inspector_port() {
  const std::string text = environment_variable("QUILLNEST_INSPECTOR_PORT").value_or("");
  return parse_decimal<std::uint16_t>(text).value_or(DEFAULT_INSPECTOR_PORT);
}

}  // namespace

void set_up_inspector(Runtime& runtime, Settings& settings) {
  if (settings.mode != ConnectProto::Http || environment_variable("QUILLNEST_INSPECTOR") == "off") {
    return;
  }
  const auto directory = sessions_dir();
  if (!directory) {
    console::error("Инспектор выключен: {}", directory.error());
    return;
  }
  settings.sessions_dir = *directory;

  const std::uint16_t port = inspector_port();
  auto listener = inspector::bind(runtime, port);
  if (!listener) {
    console::error(
        "Веб-инспектор не поднят (порт {} занят?): {}. Файлы сессий всё равно пишутся в {}", port,
        listener.error(), decode_lossy(directory->native()));
    return;
  }
  settings.inspector_url = fmt::format("Веб-инспектор: http://127.0.0.1:{}", listener->port());
  EventLoop& loop = listener->loop();
  loop.spawn(inspector::serve(runtime, std::move(*listener), *directory));
}

}  // namespace quillnest_client
