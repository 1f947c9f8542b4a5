#pragma once

#include "main/settings.h"
#include "runtime/runtime.h"

namespace quillnest_client {

// Decides whether sessions are recorded, starts the web UI, and notes both in `settings`. What goes
// wrong is reported, and the client goes on without that much of the inspector.
void set_up_inspector(Runtime& runtime, Settings& settings);

}  // namespace quillnest_client
