#include "inspector/recorded_body.h"

#include <utility>

namespace quillnest_client::inspector {

void RecordedBody::append(std::string_view chunk) {
  start += chunk.substr(0, KEPT_BODY_BYTES - start.size());
  length += chunk.size();
}

void BodyComparison::append(Side side, std::string_view chunk) {
  if (!mismatch_ && side != ahead_) {
    const std::string_view expected = std::string_view(lead_).substr(matched_, chunk.size());
    mismatch_ = !chunk.starts_with(expected);
    matched_ += expected.size();
    chunk.remove_prefix(expected.size());
  }
  if (mismatch_ || chunk.empty()) {
    return;
  }
  // Not every time, or each small chunk would move all of a long lead.
  if (matched_ >= lead_.size() / 2) {
    lead_.erase(0, std::exchange(matched_, 0));
  }
  ahead_ = side;
  lead_ += chunk;
}

}  // namespace quillnest_client::inspector
