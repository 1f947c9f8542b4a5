#include "http_proxy/trace.h"

#include "formats/text.h"
#include "platform/console.h"

namespace quillnest_client::http_proxy {
namespace {

std::string_view colour_of(std::uint16_t status) {
  if (status == 0) {
    return "\x1b[90m";
  }
  return status < 300 ? "\x1b[32m" : status < 400 ? "\x1b[33m" : "\x1b[31m";
}

// The head parser keeps the ASCII controls out of a path, but terminals obey U+0080 to U+009F too.
std::string without_terminal_controls(std::string_view path) {
  std::string shown;
  while (!path.empty()) {
    const Utf8Char next = first_char(path);
    const bool is_control = next.code_point >= 0x80 && next.code_point <= 0x9F;
    append_utf8(shown, is_control ? REPLACEMENT_CHARACTER : next.code_point);
    path.remove_prefix(next.length);
  }
  return shown;
}

}  // namespace

std::string format_trace(std::uint16_t status, std::string_view method, std::string_view path,
                         std::uint64_t size, bool coloured) {
  return fmt::format("{}{}\t{}{}\t{}\t{}", coloured ? colour_of(status) : "",
                     status == 0 ? "---" : std::to_string(status), method,
                     coloured ? "\x1b[0m" : "", without_terminal_controls(path), size);
}

void print_trace(std::uint16_t status, std::string_view method, std::string_view path,
                 std::uint64_t size) {
  const bool coloured = ANSI_SUPPORTED && console::output_is_terminal();
  console::print("{}", format_trace(status, method, path, size, coloured));
}

}  // namespace quillnest_client::http_proxy
