#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "data_phase/id_lease.h"
#include "data_phase/outbound_queue.h"
#include "http_proxy/body_rules.h"
#include "http_proxy/requests.h"
#include "inspector/recorder.h"
#include "rule/rule.h"

namespace quillnest_client::http_proxy {

// What one HTTP session's server reader works with. It lives as long as that task.
struct Session {
  std::uint16_t local_port;
  rule::RuleList rules;
  bool has_body_rules;
  std::shared_ptr<inspector::Recorder> recorder;  // null when the session is not recorded
  data_phase::FrameSender outbound_queue;
  Requests requests;
  data_phase::IdLeases leases;
  std::optional<BodyRules> body_rules;  // prepared when the first body needs them
};

}  // namespace quillnest_client::http_proxy
