#include "http_proxy/requests.h"

#include <algorithm>
#include <utility>

namespace quillnest_client::http_proxy {
namespace {

constexpr std::size_t REQUEST_BUF_INITIAL = 2048;

}  // namespace

void Requests::open(const std::string& req_id) {
  remove(req_id);
  by_id_[req_id].head_buf.reserve(REQUEST_BUF_INITIAL);
}

RequestState* Requests::find(const std::string& req_id) {
  const auto found = by_id_.find(req_id);
  return found == by_id_.end() ? nullptr : &found->second;
}

void Requests::remove(const std::string& req_id) {
  if (const auto removed = by_id_.extract(req_id)) {
    held_body_bytes_ -= removed.mapped().body_buf.size();
  }
}

void Requests::hold_body(RequestState& request, std::string_view bytes) {
  request.body_buf += bytes;
  held_body_bytes_ += bytes.size();
}

std::string Requests::take_body(RequestState& request) {
  held_body_bytes_ -= request.body_buf.size();
  return std::exchange(request.body_buf, {});
}

std::string Requests::largest_holder() const {
  const auto held = [](const auto& entry) { return entry.second.body_buf.size(); };
  return std::ranges::max_element(by_id_, {}, held)->first;
}

}  // namespace quillnest_client::http_proxy
