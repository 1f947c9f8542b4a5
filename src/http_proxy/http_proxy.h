#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "inspector/recorder.h"
#include "rule/rule.h"
#include "runtime/task.h"
#include "runtime/tcp.h"

namespace quillnest_client::http_proxy {

// Rewrites the first request of every id by the rules, sends it to 127.0.0.1 at `local_port`, and
// relays the response. `recorder` may be null. Returns when the session is over.
Task<> run(TcpStream server_stream, std::uint16_t local_port, rule::RuleList rules,
           std::shared_ptr<inspector::Recorder> recorder,
           const std::optional<std::string>& inspector_url);

}  // namespace quillnest_client::http_proxy
