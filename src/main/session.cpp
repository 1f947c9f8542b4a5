#include "main/session.h"

#include <memory>
#include <utility>

#include "http_proxy/http_proxy.h"
#include "inspector/recorder.h"
#include "main/client.h"
#include "main/control_messages.h"
#include "platform/addresses.h"
#include "platform/console.h"
#include "tcp_proxy/tcp_proxy.h"
#include "udp_proxy/udp_proxy.h"

namespace quillnest_client {
namespace {

using inspector::Recorder;

// Null when the session is not recorded.
Task<std::shared_ptr<Recorder>> start_recording(const Settings& settings,
                                                const std::string& public_address) {
  if (!settings.sessions_dir) {
    co_return nullptr;
  }
  const inspector::SessionMeta meta{std::string(settings.mode.word()), settings.hostname,
                                    settings.local_port, public_address};
  auto recorder = co_await Recorder::create(*settings.sessions_dir, meta);
  if (!recorder) {
    console::error("Инспектор: не удалось создать файл сессии: {}", recorder.error());
    co_return nullptr;
  }
  co_return std::make_shared<Recorder>(std::move(*recorder));
}

Task<> forward(TcpStream server_stream, const Settings& settings, Handshake handshake) {
  if (settings.mode == ConnectProto::Http) {
    auto recorder = co_await start_recording(settings, handshake.public_address);
    co_await http_proxy::run(std::move(server_stream), settings.local_port,
                             std::move(handshake.rules), std::move(recorder),
                             settings.inspector_url);
  } else if (settings.mode == ConnectProto::Tcp) {
    co_await tcp_proxy::run(std::move(server_stream), settings.local_port);
  } else {
    co_await udp_proxy::run(std::move(server_stream), settings.local_port);
  }
}

}  // namespace

Task<Result<SessionOutcome>> run_session(const Settings& settings,
                                         const std::function<void()>& on_connected) {
  auto server_stream = co_await connect_to(SERVER_ADDRESS);
  if (!server_stream) {
    co_return fail("Не удалось подключиться к серверу. {}", CONNECTION_ADVICE);
  }
  Client client(std::move(*server_stream));
  auto handshake =
      co_await client.handshake(settings.mode, settings.hostname, settings.remote_port);
  if (!handshake) {
    if (is_fatal_handshake_error(handshake.error().message)) {
      co_return Fatal{handshake.error().message};
    }
    co_return fail(handshake.error());
  }
  on_connected();
  TcpStream bare_stream = std::move(client).into_stream();
  co_await forward(std::move(bare_stream), settings, std::move(*handshake));
  co_return Reconnect{};
}

}  // namespace quillnest_client
