#pragma once

#include <cstddef>
#include <string>

#include "runtime/channel.h"

namespace quillnest_client::data_phase {

inline constexpr std::size_t OUTBOUND_QUEUE_CAPACITY = 256;

// Every frame for the server passes through the session's one queue, whole, so frames never
// interleave on the wire. When the server stops reading, the queue fills and holds the senders up.
using OutboundQueue = Channel<std::string>::Ends;
using FrameSender = Channel<std::string>::Sender;
using FrameReceiver = Channel<std::string>::Receiver;

inline OutboundQueue make_outbound_queue() {
  return Channel<std::string>::make(OUTBOUND_QUEUE_CAPACITY);
}

}  // namespace quillnest_client::data_phase
