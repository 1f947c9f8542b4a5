#include <chrono>
#include <cstdlib>
#include <span>

#include "inspector/line_queue.h"
#include "main/command_line.h"
#include "main/inspector_setup.h"
#include "main/key_file.h"
#include "main/reconnect_loop.h"
#include "main/session.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "runtime/runtime.h"

namespace quillnest_client {
namespace {

// How long the end of the process may wait for recorded events to reach their file.
constexpr std::chrono::seconds RECORDING_PATIENCE{2};

// Other threads may be anywhere, a name lookup that hangs included, so nothing is joined or
// destroyed. The console keeps no buffer that would need flushing.
[[noreturn]] void end_process(int status) {
  inspector::wait_for_queued_lines(RECORDING_PATIENCE);
  std::_Exit(status);
}

template <typename T>
T value_or_exit(Result<T> result, std::string_view preamble = "") {
  if (!result) {
    console::error("{}{}", preamble, result.error());
    end_process(EXIT_FAILURE);
  }
  return std::move(*result);
}

[[noreturn]] void run_client(std::span<const char* const> arguments) {
  console::prepare();
  Runtime& runtime = *value_or_exit(Runtime::build(), "Failed building the Runtime: ");
  Settings settings = value_or_exit(parse_command_line(arguments));
  value_or_exit(locate_key_file());
  set_up_inspector(runtime, settings);

  const InterruptWatch interrupt;
  const ReconnectSteps steps{
      .attempt = [&](const auto& on_connected) { return run_session(settings, on_connected); },
      .pause = sleep_for,
      .interrupted = [&] { return interrupt.fired(); },
  };
  runtime.run_main_task(reconnect_loop(steps), interrupt);

  if (!interrupt.fired()) {
    end_process(EXIT_FAILURE);
  }
  console::print_farewell("\nЗавершение по Ctrl+C");
  end_process(EXIT_SUCCESS);
}

}  // namespace
}  // namespace quillnest_client

int main(int argc, char** argv) {
  quillnest_client::run_client({argv, argv + argc});
}
