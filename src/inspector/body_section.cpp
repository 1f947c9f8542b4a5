#include "inspector/body_section.h"

#include <algorithm>
#include <cstddef>

#include <fmt/format.h>

#include "formats/text.h"
#include "inspector/html.h"

namespace quillnest_client::inspector {
namespace {

using namespace fmt::literals;

constexpr std::size_t BINARY_SNIFF_BYTES = 4096;
constexpr std::size_t BINARY_CONTROL_PERCENT = 5;
constexpr std::size_t HEX_DUMP_BYTES = 256;
constexpr std::size_t HEX_BYTES_PER_LINE = 32;

constexpr std::string_view CARD = R"(<div class="card">
  <h3>{title}</h3>
  <details open>
    <summary>Headers ({head_size} байт)</summary>
    {head}
  </details>
  <details open>
    <summary>Body ({body_size} байт)</summary>
    {body}
  </details>
</div>)";

bool is_control_but_not_space(unsigned char byte) {
  return byte < '\t' || (byte > '\r' && byte < ' ');
}

bool is_binary(std::string_view body) {
  const std::string_view sample = body.substr(0, BINARY_SNIFF_BYTES);
  const std::size_t controls = std::ranges::count_if(sample, is_control_but_not_space);
  return sample.find('\0') != std::string_view::npos ||
         controls * 100 >= BINARY_CONTROL_PERCENT * sample.size();
}

std::string hex_dump(std::string_view bytes) {
  std::string dump;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      dump += i % HEX_BYTES_PER_LINE == 0 ? '\n' : ' ';
    }
    dump += fmt::format("{:02x}", static_cast<unsigned char>(bytes[i]));
  }
  return dump;
}

std::string code_block(std::string_view bytes) {
  return fmt::format(R"(<pre class="codeblock">{}</pre>)", html_escape(decode_lossy(bytes)));
}

std::string render_body(std::string_view body) {
  if (body.empty()) {
    return R"(<p class="text-dim">пусто</p>)";
  }
  if (!is_binary(body)) {
    return code_block(body);
  }
  const std::string_view shown = body.substr(0, HEX_DUMP_BYTES);
  return fmt::format(R"(<p class="text-dim">Двоичные данные, первые {} байт в hex:</p>{})",
                     shown.size(), code_block(hex_dump(shown)));
}

}  // namespace

std::string render_body_section(std::string_view title, std::string_view head,
                                std::string_view body) {
  return fmt::format(CARD, "title"_a = html_escape(title), "head_size"_a = head.size(),
                     "head"_a = code_block(head), "body_size"_a = body.size(),
                     "body"_a = render_body(body));
}

}  // namespace quillnest_client::inspector
