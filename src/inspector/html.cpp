#include "inspector/html.h"

#include <fmt/format.h>

#include "inspector/assets.h"

namespace quillnest_client::inspector {
namespace {

using namespace fmt::literals;

constexpr std::string_view SHELL_START = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<title>{title}</title>
<style>{style}</style>
</head>
<body>
<header class="app-header">
  <a class="logo" href="/">
    <img src="/logo.png" alt="quillnest">
    <span>Quillnest inspector</span>
  </a>
</header>
<main class="app-main">
)";

}  // namespace

std::string html_escape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  append_escaped(escaped, text);
  return escaped;
}

void append_escaped(std::string& page, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        page += "&amp;";
        break;
      case '<':
        page += "&lt;";
        break;
      case '>':
        page += "&gt;";
        break;
      case '"':
        page += "&quot;";
        break;
      default:
        page += c;
    }
  }
}

std::string shell(std::string_view title, std::string_view body) {
  return shell_start(title).append(body).append(SHELL_END);
}

std::string shell_start(std::string_view title) {
  return fmt::format(SHELL_START, "title"_a = html_escape(title), "style"_a = STYLESHEET);
}

}  // namespace quillnest_client::inspector
