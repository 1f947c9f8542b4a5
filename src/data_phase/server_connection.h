#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "data_phase/frames.h"
#include "data_phase/outbound_queue.h"
#include "platform/error.h"
#include "runtime/task.h"
#include "runtime/tcp.h"

namespace quillnest_client::data_phase {

// What a mode brings to the data phase. The reader task owns it, so the mode's session is released
// when the server's frames end.
struct Mode {
  using Parser = ParseResult (*)(std::string_view bytes);

  template <typename Session>
  Mode(Parser parser, Task<Result<>> (*handler)(Session&, const ServerMessage&), Session session)
      : try_parse(parser),
        handle_server_message(
            [handler, owned = std::make_shared<Session>(std::move(session))](
                const ServerMessage& message) { return handler(*owned, message); }) {}

  Parser try_parse;

  // Gets every Open, Close and Data in arrival order, and is awaited before the next frame is
  // looked at. The message stays valid until then. A failure is printed and ends nothing.
  std::function<Task<Result<>>(const ServerMessage&)> handle_server_message;
};

// Starts the task that writes the queue to the server and the task that reads the server's frames,
// and returns when the first of the two ends. Nothing is cancelled: the writer goes on while any
// task holds a sender, and the reader until its connection ends.
Task<> run(TcpStream server_stream, OutboundQueue outbound_queue, Mode mode);

}  // namespace quillnest_client::data_phase
