#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "inspector/session.h"
#include "platform/error.h"

// Reads session files, also while they are being written, and never holds one whole. A line that
// is not JSON in UTF-8 is passed over. Every function blocks its thread and keeps no state;
// failures carry the system's text.
namespace quillnest_client::inspector {

// The "*.jsonl" entries by descending id, which is newest first. A directory that cannot be opened
// holds no sessions; an entry that cannot be read is listed with its id alone.
Result<std::vector<SessionSummary>> list_sessions(const std::filesystem::path& dir);

Result<Session> load_session(const std::filesystem::path& file);

// Nothing when no line of the file names that request.
Result<std::optional<RequestDetail>> load_request_detail(const std::filesystem::path& file,
                                                         std::string_view req_id);

}  // namespace quillnest_client::inspector
