// The input is a rule's `from` on its first line, and then a request's body.

#include <algorithm>
#include <string>

#include "fuzz/property.h"
#include "http_proxy/body_rules.h"
#include "jsonpath/compiler.h"
#include "jsonpath/evaluator.h"
#include "platform/json.h"
#include "platform/text.h"

namespace quillnest_client::http_proxy {
namespace {

using test::require;
using enum rule::RuleDataType;

std::string apply(const std::string& body, rule::RuleDataType data_type, const std::string& from,
                  const std::string& to) {
  return apply_body_rules(body,
                          {{rule::RuleType::BODY, data_type, rule::RuleAction::UPDATE, from, to}});
}

void check_json(const std::string& from, const std::string& body) {
  // No input is likely to hold this text already.
  const std::string mark = "\u2603 replaced \u2603";
  const std::string rewritten = apply(body, JSON, from, mark);
  const auto path = jsonpath::compile(from);
  const auto document = json::parse(body);
  if (!path || !document) {
    require(rewritten == body, "a rule that cannot apply leaves the bytes");
    return;
  }
  const auto read_back = json::parse(rewritten);
  require(read_back && json::write(*read_back) == rewritten, "the result is compact JSON");

  const auto selected = jsonpath::select(*path, *document);
  if (selected.empty() || selected.front() == &*document) {
    require(rewritten == json::write(*document), "what is not selected stays");
  } else {
    require(contains(rewritten, mark), "what is selected is replaced");
  }
}

void check(std::string_view input) {
  const std::size_t line_end = std::min(input.find('\n'), input.size());
  const std::string from = decode_lossy(input.substr(0, line_end));
  const std::string body(input.substr(line_end));
  check_json(from, body);

  const std::string replaced = apply(body, PLAIN, from, "é");
  require(is_valid_utf8(body) ? is_valid_utf8(replaced) : replaced == body,
          "text stays text, and other bytes stay as they are");
  require(apply(body, PLAIN, from, from) == body, "replacing a text by itself changes nothing");
}

}  // namespace
}  // namespace quillnest_client::http_proxy

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillnest_client::http_proxy::check(quillnest_client::test::as_text(data, size));
  return 0;
}
