// The input is what a caller sends. Its head goes through a rule of each kind.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "formats/text.h"
#include "fuzz/property.h"
#include "http_proxy/header_rules.h"
#include "http_proxy/parsed_head.h"
#include "http_proxy/trace.h"

namespace quillnest_client::http_proxy {
namespace {

using test::require;
using enum rule::RuleAction;
using Headers = std::vector<std::pair<std::string, std::string>>;

rule::Rule header_rule(rule::RuleAction action, const char* from, const char* to) {
  return {rule::RuleType::HEADER, rule::RuleDataType::PLAIN, action, from, to};
}

// As the local service would read them. The rules may have added lines beyond HEADER_SLOTS.
Headers headers_of(std::string_view head) {
  const RequestHead parsed = parse_request_head(head, 2 * HEADER_SLOTS);
  require(parsed.length == head.size(), "a head stays one complete head");
  Headers headers;
  for (const Header& header : parsed.headers) {
    headers.emplace_back(to_ascii_lower(header.name), header.value);
  }
  return headers;
}

void check_rules(std::string_view head) {
  require(apply_header_rules(head, {}, false) == head, "without rules no byte changes");

  Headers expected = headers_of(head);
  std::erase_if(expected, [](const auto& header) { return header.first == "secret"; });
  for (auto& [name, value] : expected) {
    value = name == "host" ? "local" : value;
  }
  expected.emplace_back("x-tag", "1");
  const std::string rewritten =
      apply_header_rules(head,
                         {header_rule(DELETE, "Secret", ""), header_rule(UPDATE, "Host", "local"),
                          header_rule(CREATE, "", "X-Tag: 1")},
                         false);
  require(headers_of(rewritten) == expected, "no header dodges a rule, and no other is touched");

  Headers lengths = headers_of(set_content_length(rewritten, 42));
  std::erase_if(lengths, [](const auto& header) { return header.first != "content-length"; });
  require(lengths == Headers{{"content-length", "42"}},
          "the one forwarded Content-Length is the body's length");
}

// The lengths at which the watch fires when the request arrives byte by byte.
std::vector<std::size_t> ends_seen(std::string_view request) {
  HeadEndWatch watch;
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < request.size(); ++at) {
    if (watch.ends_in(request.substr(at, 1))) {
      ends.push_back(at + 1);
    }
  }
  return ends;
}

void check(std::string_view request) {
  const auto parsed = parse_headers(request);
  const auto ends = ends_seen(request);
  require(ends.size() <= 1, "a request is parsed once at most");
  if (!parsed) {
    return;
  }
  require(ends == std::vector{parsed->head_len}, "the watch fires with a head's last byte");
  const std::string_view head = request.substr(0, parsed->head_len);
  require(parse_headers(head) && !parse_headers(head.substr(0, head.size() - 1)),
          "a head is complete with its last byte, whatever follows");
  require(is_valid_utf8(parsed->method) && is_valid_utf8(parsed->path), "texts are UTF-8");

  const std::string trace = format_trace(200, parsed->method, parsed->path, 0, false);
  std::size_t controls = 0;
  for (std::string_view rest = trace; !rest.empty(); rest.remove_prefix(first_char(rest).length)) {
    const char32_t c = first_char(rest).code_point;
    controls += c < 0x20 || (c >= 0x7F && c <= 0x9F) ? 1 : 0;
  }
  require(controls == 3, "a trace line holds no control but its tabs");

  check_rules(head);
}

}  // namespace
}  // namespace quillnest_client::http_proxy

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillnest_client::http_proxy::check(quillnest_client::test::as_text(data, size));
  return 0;
}
