#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "inspector/session.h"

// The three pages, each a whole HTML document in UTF-8, in which nothing recorded becomes markup.
// A session id must be valid UTF-8. Any thread may call.
namespace quillnest_client::inspector {

// The sessions in the order given.
std::string render_index(const std::vector<SessionSummary>& sessions);

// The last of the requests comes first. The page reloads itself every five seconds.
std::string render_session(std::string_view session_id, const SessionHeaderMeta& header,
                           const std::vector<RequestSummary>& requests);

// Shows the request a second time only if the rules changed it.
std::string render_request(std::string_view session_id, const RequestDetail& request);

}  // namespace quillnest_client::inspector
