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

constexpr std::string_view BEFORE_HEAD = R"(<div class="card">
  <h3>{title}</h3>
  <details open>
    <summary>Headers ({size} байт)</summary>
    )";

constexpr std::string_view BEFORE_BODY = R"(
  </details>
  <details open>
    <summary>Body ({size} байт)</summary>
    )";

constexpr std::string_view AFTER_BODY = R"(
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

void append_code_block(std::string& page, std::string_view bytes) {
  page += R"(<pre class="codeblock">)";
  append_escaped(page, decode_lossy(bytes));
  page += "</pre>";
}

void append_body(std::string& page, const RecordedBody& body) {
  if (body.length == 0) {
    page += R"(<p class="text-dim">пусто</p>)";
  } else if (is_binary(body.start)) {
    const std::string_view shown = std::string_view(body.start).substr(0, HEX_DUMP_BYTES);
    page += fmt::format(R"(<p class="text-dim">Двоичные данные, первые {} байт в hex:</p>)",
                        shown.size());
    append_code_block(page, hex_dump(shown));
  } else {
    if (body.start.size() < body.length) {
      page += fmt::format(R"(<p class="text-dim">Показаны первые {} байт:</p>)", body.start.size());
    }
    append_code_block(page, body.start);
  }
}

}  // namespace

void render_body_section(std::string& page, std::string_view title, std::string_view head,
                         const RecordedBody& body) {
  page += fmt::format(BEFORE_HEAD, "title"_a = html_escape(title), "size"_a = head.size());
  append_code_block(page, head);
  page += fmt::format(BEFORE_BODY, "size"_a = body.length);
  append_body(page, body);
  page += AFTER_BODY;
}

}  // namespace quillnest_client::inspector
