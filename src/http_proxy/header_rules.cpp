#include "http_proxy/header_rules.h"

#include <algorithm>
#include <array>
#include <vector>

#include "formats/text.h"
#include "platform/console.h"

namespace quillnest_client::http_proxy {
namespace {

using rule::Rule;
using rule::RuleAction;

constexpr std::array<std::string_view, 8> PROTECTED_WS_HEADERS = {
    "host",
    "upgrade",
    "connection",
    "sec-websocket-key",
    "sec-websocket-accept",
    "sec-websocket-version",
    "sec-websocket-protocol",
    "sec-websocket-extensions",
};

// A head cut where the head parser cuts it: after every LF. Each line keeps its own line end.
struct HeadLines {
  std::vector<std::string> lines;
  std::string empty_line;

  explicit HeadLines(std::string_view head) {
    while (true) {
      const std::size_t length = std::min(head.find('\n'), head.size()) + 1;
      if (length >= head.size()) {
        empty_line = head;
        return;
      }
      lines.emplace_back(head.substr(0, length));
      head.remove_prefix(length);
    }
  }

  std::string join() const { return fmt::format("{}{}", fmt::join(lines, ""), empty_line); }
};

auto is_line_of(std::string_view name) {
  return [name](std::string_view line) {
    return starts_with_ignoring_case(line, name) && line.substr(name.size()).starts_with(':');
  };
}

std::string header_name(const Rule& rule) {
  if (rule.action == RuleAction::CREATE) {
    return to_ascii_lower(trim(std::string_view(rule.to).substr(0, rule.to.find(':'))));
  }
  return to_ascii_lower(rule.from);
}

bool may_touch_upgrade(const Rule& rule) {
  if (!rule.applyToWebsocketUpgrade) {
    return false;
  }
  const std::string name = header_name(rule);
  if (std::ranges::count(PROTECTED_WS_HEADERS, name) > 0) {
    console::error("rule skipped for websocket upgrade: '{}' is a protected header", name);
    return false;
  }
  return true;
}

void apply_rule(const Rule& rule, std::vector<std::string>& lines) {
  switch (rule.action) {
    case RuleAction::CREATE:
      lines.push_back(rule.to + "\r\n");
      break;
    case RuleAction::DELETE:
      std::erase_if(lines, is_line_of(rule.from));
      break;
    case RuleAction::UPDATE:
      std::ranges::replace_if(lines, is_line_of(rule.from), rule.from + ": " + rule.to + "\r\n");
      break;
  }
}

}  // namespace

std::string apply_header_rules(std::string_view head, const rule::RuleList& rules,
                               bool is_websocket_upgrade) {
  HeadLines rewritten(head);
  for (const Rule& rule : rules) {
    if (rule.type == rule::RuleType::HEADER && (!is_websocket_upgrade || may_touch_upgrade(rule))) {
      apply_rule(rule, rewritten.lines);
    }
  }
  return rewritten.join();
}

std::string set_content_length(std::string_view head, std::uint64_t length) {
  HeadLines rewritten(head);
  std::vector<std::string>& lines = rewritten.lines;
  const auto is_length = is_line_of("content-length");
  const auto place = std::ranges::find_if(lines, is_length) - lines.begin();
  std::erase_if(lines, is_length);
  lines.insert(lines.begin() + place, fmt::format("Content-Length: {}\r\n", length));
  return rewritten.join();
}

}  // namespace quillnest_client::http_proxy
