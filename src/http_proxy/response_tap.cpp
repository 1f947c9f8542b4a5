#include "http_proxy/response_tap.h"

#include <utility>

#include "formats/text.h"
#include "http_proxy/trace.h"

namespace quillnest_client::http_proxy {

std::optional<std::uint16_t> parse_status_code(std::string_view bytes) {
  const std::size_t line_end = bytes.find_first_of("\r\n");
  const std::string_view line = bytes.substr(0, line_end);
  const std::size_t space = line.find(' ');
  if (line_end == std::string_view::npos || space == std::string_view::npos ||
      !is_valid_utf8(line)) {
    return std::nullopt;
  }
  const std::string_view rest = line.substr(space + 1);
  return parse_decimal<std::uint16_t>(rest.substr(0, rest.find(' ')));
}

ResponseTap::ResponseTap(std::string req_id, std::string method, std::string path,
                         std::shared_ptr<inspector::Recorder> recorder)
    : req_id_(std::move(req_id)),
      method_(std::move(method)),
      path_(std::move(path)),
      recorder_(std::move(recorder)) {}

void ResponseTap::observe(std::string_view chunk) {
  total_ += chunk.size();
  if (status_ == 0 && sniffed_.size() < STATUS_SNIFF_BYTES) {
    sniffed_ += chunk.substr(0, STATUS_SNIFF_BYTES - sniffed_.size());
    status_ = parse_status_code(sniffed_).value_or(0);
  }
  if (recorder_) {
    record(chunk);
  }
}

void ResponseTap::record(std::string_view chunk) {
  if (head_recorded_) {
    recorder_->res_body(req_id_, chunk);
    return;
  }
  constexpr std::string_view HEAD_END = "\r\n\r\n";
  pending_head_ += chunk;
  const std::size_t end = pending_head_.find(HEAD_END);
  if (end == std::string::npos && pending_head_.size() <= RESPONSE_HEAD_LIMIT) {
    return;
  }
  const std::string gathered = std::exchange(pending_head_, {});
  const std::size_t head_len = end == std::string::npos ? gathered.size() : end + HEAD_END.size();
  recorder_->res_headers(req_id_, status_, std::string_view(gathered).substr(0, head_len));
  recorder_->res_body(req_id_, std::string_view(gathered).substr(head_len));
  head_recorded_ = true;
}

void ResponseTap::finish() {
  print_trace(status_, method_, path_, total_);
  if (!recorder_) {
    return;
  }
  if (!pending_head_.empty()) {
    recorder_->res_headers(req_id_, status_, pending_head_);
  }
  recorder_->end(req_id_, status_, total_);
}

}  // namespace quillnest_client::http_proxy
