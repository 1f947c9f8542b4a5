#include "inspector/web_server.h"

#include <string>
#include <string_view>
#include <utility>

#include "formats/text.h"
#include "inspector/routes.h"
#include "platform/console.h"
#include "runtime/blocking.h"

namespace quillnest_client::inspector {
namespace {

constexpr int LISTEN_BACKLOG = 1024;
constexpr std::size_t INSPECTOR_READ_BUFFER = 8192;
constexpr std::size_t INSPECTOR_MAX_HEAD = 65536;

// Out of descriptors, accepting fails at once for as long as a browser is waiting.
constexpr std::chrono::milliseconds ACCEPT_RETRY_PAUSE{100};

Task<Result<>> send_response(WriteHalf& browser, const Response& response) {
  if (auto written = co_await browser.write_all(response.head); !written) {
    co_return written;
  }
  co_return co_await browser.write_all(response.body);
}

Task<Result<>> handle_connection(TcpStream& browser, const std::filesystem::path& sessions_dir) {
  std::string buffer(INSPECTOR_READ_BUFFER, '\0');
  std::string_view filled;
  while (!contains(filled, "\r\n\r\n")) {
    if (filled.size() > INSPECTOR_MAX_HEAD) {
      const Response refusal = write_text(413, "Payload Too Large");
      co_return co_await send_response(browser.writer, refusal);
    }
    if (filled.size() == buffer.size()) {
      buffer.resize(2 * buffer.size());
    }
    const auto chunk = co_await browser.reader.read_some(std::span(buffer).subspan(filled.size()));
    if (!chunk) {
      co_return fail(chunk.error());
    }
    if (chunk->empty()) {
      co_return success();
    }
    filled = std::string_view(buffer).substr(0, filled.size() + chunk->size());
  }

  auto build_response = [&] { return respond(filled, sessions_dir); };
  const auto response = co_await run_blocking(build_response);
  if (!response) {
    co_return fail(response.error());
  }
  co_return co_await send_response(browser.writer, *response);
}

Task<> connection_task(TcpStream browser, std::filesystem::path sessions_dir) {
  if (const auto handled = co_await handle_connection(browser, sessions_dir); !handled) {
    console::error("inspector: ошибка обработки запроса: {}", handled.error());
  }
}

}  // namespace

Result<TcpListener> bind(Runtime& runtime, std::uint16_t port) {
  auto listener = TcpListener::bind(runtime.next_background_loop(), port, LISTEN_BACKLOG);
  if (!listener) {
    return fail("не удалось занять порт инспектора 127.0.0.1:{}", port);
  }
  return listener;
}

Task<> serve(Runtime& runtime, TcpListener listener, std::filesystem::path sessions_dir) {
  while (true) {
    EventLoop& home = runtime.next_background_loop();
    if (auto browser = co_await listener.accept(home)) {
      home.spawn(connection_task(std::move(*browser), sessions_dir));
    } else {
      console::error("inspector: ошибка accept: {}", browser.error());
      co_await sleep_for(ACCEPT_RETRY_PAUSE);
    }
  }
}

}  // namespace quillnest_client::inspector
