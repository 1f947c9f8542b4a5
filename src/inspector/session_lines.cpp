#include "inspector/session_lines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "formats/base64.h"
#include "formats/text.h"

namespace quillnest_client::inspector {
namespace {

struct HeaderField {
  std::string_view name;
  std::string SessionHeaderMeta::*text;
};

constexpr std::array<HeaderField, 4> HEADER_FIELDS = {{
    {"ts", &SessionHeaderMeta::ts},
    {"proto", &SessionHeaderMeta::proto},
    {"hostname", &SessionHeaderMeta::hostname},
    {"remote_url", &SessionHeaderMeta::remote_url},
}};

SessionHeaderMeta header_from_object(const json::Object& members) {
  SessionHeaderMeta header;
  for (const HeaderField& field : HEADER_FIELDS) {
    const auto member = std::ranges::find(members, field.name, &json::Member::name);
    if (member == members.end()) {
      continue;
    }
    const auto* text = member->value.as<std::string>();
    if (text == nullptr || std::ranges::count(members, field.name, &json::Member::name) > 1) {
      return {};
    }
    header.*field.text = *text;
  }
  return header;
}

SessionHeaderMeta header_from_array(const json::Array& elements) {
  if (elements.size() > HEADER_FIELDS.size()) {
    return {};
  }
  SessionHeaderMeta header;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto* text = elements[i].as<std::string>();
    if (text == nullptr) {
      return {};
    }
    header.*HEADER_FIELDS[i].text = *text;
  }
  return header;
}

SessionHeaderMeta header_from(const json::Value& line) {
  if (const auto* members = line.as<json::Object>()) {
    return header_from_object(*members);
  }
  if (const auto* elements = line.as<json::Array>()) {
    return header_from_array(*elements);
  }
  return {};
}

template <typename T>
const T* find_member(const json::Value& line, std::string_view name) {
  const json::Value* value = line.find(name);
  return value != nullptr ? value->as<T>() : nullptr;
}

std::string_view read_text(const json::Value& line, std::string_view name) {
  const auto* text = find_member<std::string>(line, name);
  return text != nullptr ? *text : std::string_view();
}

std::uint64_t read_count(const json::Value& line, std::string_view name) {
  const auto* count = find_member<std::uint64_t>(line, name);
  return count != nullptr ? *count : 0;
}

std::uint16_t read_status(const json::Value& line) {
  return static_cast<std::uint16_t>(read_count(line, "status"));
}

std::string decode_b64(const json::Value& line) {
  return decode_base64(read_text(line, "b64")).value_or("");
}

void apply_begin(const json::Value& line, RequestSummary& request) {
  request.id = read_text(line, "req");
  request.ts_start = read_text(line, "ts");
  request.method = read_text(line, "method");
  request.path = read_text(line, "path");
}

void apply_end(const json::Value& line, RequestSummary& request) {
  request.ts_end = read_text(line, "ts");
  request.total = read_count(line, "total");
  if (request.status == 0) {
    request.status = read_status(line);
  }
}

// False only if no string in the line, read as JSON, can equal one of the texts.
bool may_hold_string(std::string_view line, std::initializer_list<std::string_view> texts) {
  // An escape can spell anything. Without one, a string is just its bytes between two quotes.
  if (contains(line, "\\")) {
    return true;
  }
  for (std::size_t open = line.find('"'); open != std::string_view::npos;) {
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) {
      break;
    }
    if (std::ranges::find(texts, line.substr(open + 1, close - open - 1)) != texts.end()) {
      return true;
    }
    open = line.find('"', close + 1);
  }
  return false;
}

}  // namespace

SessionHeaderMeta parse_session_header(std::string_view line) {
  const auto value = json::parse(line, json::RepeatedNames::Keep);
  return value ? header_from(*value) : SessionHeaderMeta();
}

bool has_begin_marker(std::string_view line) {
  return contains(line, R"("t":"begin")") || contains(line, R"("t": "begin")");
}

bool SessionCollector::may_matter(std::string_view line) {
  return may_hold_string(line, {"session", "begin", "res_headers", "end"});
}

void SessionCollector::add(const json::Value& line) {
  const std::string_view event = read_text(line, "t");
  const std::string req_id(read_text(line, "req"));
  RequestSummary* request = find_request(req_id);
  if (event == "session") {
    session_.header = header_from(line);
  } else if (event == "begin" && !req_id.empty()) {
    if (request == nullptr) {
      row_by_id_.emplace(req_id, session_.requests.size());
      request = &session_.requests.emplace_back();
    }
    apply_begin(line, *request);
  } else if (event == "res_headers" && request != nullptr) {
    request->status = read_status(line);
  } else if (event == "end" && request != nullptr) {
    apply_end(line, *request);
  }
}

RequestSummary* SessionCollector::find_request(const std::string& req_id) {
  const auto row = row_by_id_.find(req_id);
  return row != row_by_id_.end() ? &session_.requests[row->second] : nullptr;
}

bool RequestCollector::may_matter(std::string_view line) const {
  return may_hold_string(line, {req_id_});
}

void RequestCollector::add(const json::Value& line) {
  const auto* req_id = find_member<std::string>(line, "req");
  if (req_id == nullptr || *req_id != req_id_) {
    return;
  }
  RequestDetail& detail = detail_ ? *detail_ : detail_.emplace();
  const std::string_view event = read_text(line, "t");
  const std::string_view kind = read_text(line, "kind");
  if (event == "begin") {
    apply_begin(line, detail);
  } else if (event == "req_headers" && kind == "pre") {
    detail.req_headers_pre = decode_b64(line);
  } else if (event == "req_headers" && kind == "post") {
    detail.req_headers_post = decode_b64(line);
  } else if (event == "req_body" && (kind == "pre" || kind == "post")) {
    using enum BodyComparison::Side;
    const std::string chunk = decode_b64(line);
    (kind == "pre" ? detail.req_body_pre : detail.req_body_post).append(chunk);
    req_bodies_.append(kind == "pre" ? Pre : Post, chunk);
  } else if (event == "res_headers") {
    detail.status = read_status(line);
    detail.res_headers = decode_b64(line);
  } else if (event == "res_body") {
    detail.res_body.append(decode_b64(line));
  } else if (event == "end") {
    apply_end(line, detail);
  }
}

std::optional<RequestDetail> RequestCollector::finish() && {
  if (detail_) {
    detail_->req_bodies_differ = req_bodies_.sides_differ();
  }
  return std::move(detail_);
}

}  // namespace quillnest_client::inspector
