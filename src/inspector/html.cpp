#include "inspector/html.h"

#include <fmt/format.h>

#include "inspector/assets.h"

namespace quillnest_client::inspector {
namespace {

using namespace fmt::literals;

constexpr std::string_view DOCUMENT = R"(<!DOCTYPE html>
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
{body}
</main>
</body>
</html>)";

}  // namespace

std::string html_escape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string shell(std::string_view title, std::string_view body) {
  return fmt::format(DOCUMENT, "title"_a = html_escape(title), "style"_a = STYLESHEET,
                     "body"_a = body);
}

}  // namespace quillnest_client::inspector
