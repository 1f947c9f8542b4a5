#include "rule/rule_frame.h"

#include <cstdint>

#include "formats/text.h"

namespace quillnest_client::rule {
namespace {

constexpr std::size_t RULE_PREVIEW_BYTES = 16;

Failure too_large() {
  return fail("правила не уместились в {} байт", MAX_RULE_BYTES);
}

}  // namespace

Result<RuleFrame> try_parse_rule_frame(std::string_view bytes, std::size_t used_before) {
  if (bytes.size() < RULE_TAG.size()) {
    return RuleFrame{};
  }
  if (!bytes.starts_with(RULE_TAG)) {
    return fail("Неожиданный кадр вместо RULE: {}",
                decode_lossy(bytes.substr(0, RULE_PREVIEW_BYTES)));
  }
  const std::size_t dot = bytes.substr(0, MAX_RULE_BYTES).find('.', RULE_TAG.size());
  if (dot == std::string_view::npos) {
    if (bytes.size() >= MAX_RULE_BYTES) {
      return too_large();
    }
    return RuleFrame{};
  }

  const std::string_view count_text = bytes.substr(RULE_TAG.size(), dot - RULE_TAG.size());
  if (!is_valid_utf8(count_text)) {
    return fail("неверный размер RULE");
  }
  const auto count = parse_decimal<std::uint64_t>(count_text);
  if (!count) {
    return fail("размер RULE не число");
  }
  const std::size_t start = dot + 1;
  if (*count == 0) {
    return RuleFrame{RuleFrame::Kind::End, start};
  }
  if (*count > MAX_RULE_BYTES || used_before + start + *count > MAX_RULE_BYTES) {
    return too_large();
  }
  if (bytes.size() < start + *count) {
    return RuleFrame{};
  }

  auto rule = rule_from_json(bytes.substr(start, *count));
  if (!rule) {
    return fail("невалидный JSON правила");
  }
  return RuleFrame{RuleFrame::Kind::Parsed, start + *count, std::move(*rule)};
}

}  // namespace quillnest_client::rule
