#pragma once

#include <string>
#include <string_view>

#include "http_proxy/session.h"
#include "platform/error.h"
#include "runtime/task.h"

// A request's own connection to the local service.
namespace quillnest_client::http_proxy {

// Tells the server that the client is done with the request.
std::string close_frame(std::string_view req_id);

enum class LocalOutcome {
  Forwarded,    // `local_writer` is set, and a task relays the response and closes the request
  Answered,     // nothing listens: the 504 page and the close frame have been queued
  WriteFailed,  // reported; the task still relays what the service said, and closes the request
};

// Connects and sends the head and the body. Fails only when the 504 page cannot be queued.
Task<Result<LocalOutcome>> open_local_and_send(Session& session, const std::string& req_id,
                                               RequestState& request, std::string_view head,
                                               std::string_view body);

// Gives false, after a message, when the service does not take the bytes.
Task<bool> write_to_local(WriteHalf& local, const std::string& req_id, std::string_view bytes);

}  // namespace quillnest_client::http_proxy
