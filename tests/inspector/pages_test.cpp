#include "inspector/pages.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "formats/text.h"
#include "inspector/assets.h"
#include "inspector/body_section.h"
#include "inspector/html.h"
#include "inspector/quantities.h"
#include "support/time_zone.h"

namespace quillnest_client::inspector {
namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

RequestSummary finished_request() {
  return {"7", "2024-05-01T10:00:00+03:00", "2024-05-01T10:00:01.500+03:00", "GET", "/a", 1536,
          200};
}

RecordedBody recorded(std::string_view bytes) {
  RecordedBody body;
  body.append(bytes);
  return body;
}

std::string section(std::string_view title, std::string_view head, std::string_view body) {
  std::string page;
  render_body_section(page, title, head, recorded(body));
  return page;
}

TEST(Pages, TheListLinksEachSession) {
  EXPECT_THAT(render_index({{"b", {"ts", "HTTP", "", "url"}, 12}, {"a"}}), HasSubstr(R"(<tbody><tr>
  <td><a href="/s/b">b</a></td>
  <td>HTTP</td>
  <td>—</td>
  <td><code>url</code></td>
  <td>12</td>
</tr><tr>
  <td><a href="/s/a">)"));
  EXPECT_THAT(render_index({}), AllOf(HasSubstr("Пока нет сессий."), Not(HasSubstr("<table>"))));
}

TEST(Pages, ASessionShowsItsNewestRequestFirstInLocalTime) {
  const test::TimeZone zone("CET-1");
  EXPECT_THAT(render_session("s", {}, {finished_request(), {"8", "garbage", "", "PUT", "/b"}}),
              HasSubstr(R"(<tbody><tr>
  <td><code>garbage</code></td>
  <td>PUT</td>
  <td><a href="/s/s/r/8"><code>/b</code></a></td>
  <td class="status status-none">—</td>
  <td>0 Б</td>
  <td>—</td>
</tr><tr>
  <td><code>08:00:00</code></td>
  <td>GET</td>
  <td><a href="/s/s/r/7"><code>/a</code></a></td>
  <td class="status status-ok">200</td>
  <td>1.5 КБ</td>
  <td>1.50 с</td>
</tr></tbody>)"));
  EXPECT_THAT(render_session("s", {}, {}), HasSubstr("Пока нет запросов."));
}

TEST(Pages, ARequestIsShownTwiceOnlyIfTheRulesChangedIt) {
  const std::string pre = section("Запрос (pre-rules, как прилетело с туннеля)", "h", "b");
  const std::string response = section("Ответ", "rh", "rb");
  EXPECT_THAT(render_request("s", {finished_request(), "h", "h", recorded("b"), recorded("b"), "rh",
                                   recorded("rb")}),
              AllOf(HasSubstr("<title>GET /a — s</title>"),
                    HasSubstr("показана одна версия.</p>\n" + pre + "\n\n" + response)));
  for (const auto& [head, body] : {std::pair("H", "b"), std::pair("h", "B")}) {
    const std::string post = section("Запрос (post-rules, ушло на локалку)", head, body);
    EXPECT_THAT(render_request("s", {finished_request(), "h", head, recorded("b"), recorded(body),
                                     "rh", recorded("rb"), *body != 'b'}),
                HasSubstr(fmt::format("</div>\n\n{}\n{}\n{}\n</main>", pre, post, response)));
  }
}

TEST(Pages, StatusesAreColouredByClass) {
  const std::pair<std::uint16_t, const char*> cases[] = {
      {101, "ok"}, {299, "ok"}, {300, "redirect"}, {399, "redirect"}, {400, "err"}, {700, "err"}};
  for (const auto& [status, name] : cases) {
    EXPECT_THAT(
        render_request("s", {{.status = status}}),
        HasSubstr(fmt::format(R"(<span class="status status-{}">{}</span>)", name, status)));
  }
}

TEST(Pages, NothingRecordedBecomesMarkup) {
  EXPECT_EQ(html_escape(R"(<a&lt;b "c" 'd'>)"), "&lt;a&amp;lt;b &quot;c&quot; 'd'&gt;");
  const std::string x = R"("><x>{})";
  const SessionHeaderMeta header{x, x, x, x};
  const RequestSummary request{x, x, x, x, x};
  const std::string bytes = x + "\xFF";
  for (const std::string& page : {render_index({{x, header}}), render_session(x, header, {request}),
                                  render_request(x, {request, x, bytes, recorded(x),
                                                     recorded(bytes), bytes, recorded(bytes)})}) {
    EXPECT_THAT(page, AllOf(HasSubstr("&quot;&gt;&lt;x&gt;{}"), Not(HasSubstr("<x>"))));
    EXPECT_TRUE(is_valid_utf8(page));
  }
}

TEST(Pages, TheAssetsAreCompiledInWhole) {
  EXPECT_THAT(render_index({}), HasSubstr(fmt::format("<style>{}</style>", STYLESHEET)));
  EXPECT_THAT(std::string(STYLESHEET), AllOf(StartsWith(":root {"), EndsWith("}\n")));
  EXPECT_THAT(std::string(LOGO_PNG),
              AllOf(StartsWith("\x89PNG"), EndsWith("IEND\xAE\x42\x60\x82")));
}

TEST(BodySection, ControlBytesNearTheStartMakeABodyBinary) {
  const std::pair<std::string, bool> cases[] = {
      {std::string(19, 'a') + "\x1B", true},
      {std::string(20, 'a') + "\x1B", false},
      {std::string(4095, 'a') + '\0', true},
      {std::string(4096, 'a') + '\0', false},
      {"\x08", true},
      {"\x0E", true},
      {"\t\n\v\f\r \x7F\x80\xFF", false},
  };
  for (const auto& [body, binary] : cases) {
    const std::string card = section("", "", body);
    EXPECT_EQ(contains(card, "Двоичные данные"), binary) << testing::PrintToString(body);
    EXPECT_EQ(contains(card, decode_lossy(body)), !binary) << testing::PrintToString(body);
  }
}

TEST(BodySection, ABinaryBodyIsDumpedUpToALimit) {
  const std::string line = fmt::format("{}", fmt::join(std::vector<std::string>(32, "00"), " "));
  const std::string start = "байт в hex:</p><pre class=\"codeblock\">";
  EXPECT_THAT(section("", "", std::string(32, '\0') + "\xAB"),
              HasSubstr(fmt::format("первые 33 {}{}\nab</pre>", start, line)));
  EXPECT_THAT(section("", "", std::string(1000, '\0')),
              AllOf(HasSubstr("Body (1000 байт)"),
                    HasSubstr(fmt::format("первые 256 {}{}</pre>", start,
                                          fmt::join(std::vector(8, line), "\n")))));
  EXPECT_THAT(section("", "\xFF", ""),
              AllOf(HasSubstr("Headers (1 байт)"), HasSubstr(">пусто</p>")));
}

TEST(BodySection, ATextBodyIsShownUpToALimit) {
  const std::string text(8388608, 'a');
  const std::string block = "<pre class=\"codeblock\">" + text + "</pre>";
  EXPECT_TRUE(contains(section("", "", text), "Body (8388608 байт)</summary>\n    " + block));
  EXPECT_TRUE(contains(section("", "", text + 'b'),
                       "Body (8388609 байт)</summary>\n    "
                       "<p class=\"text-dim\">Показаны первые 8388608 байт:</p>" +
                           block));
}

TEST(Quantities, SizesChangeUnitAtPowersOf1024) {
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {1023, "1023 Б"},       {1024, "1.0 КБ"},    {1280, "1.2 КБ"},         {1792, "1.8 КБ"},
      {1048575, "1024.0 КБ"}, {1048576, "1.0 МБ"}, {5ULL << 30, "5120.0 МБ"}};
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(format_size(bytes), text);
  }
}

TEST(Quantities, DurationsAreWholeMillisecondsAndNeverNegative) {
  const std::pair<const char*, std::string_view> cases[] = {{"2024-01-01T07:00:00.9999Z", "999 мс"},
                                                            {"2024-01-01T07:00:01Z", "1.00 с"},
                                                            {"2024-01-01T06:59:59.9995Z", "0 мс"},
                                                            {"2024-01-01T06:59:59.999Z", "—"},
                                                            {"", "—"}};
  for (const auto& [end, text] : cases) {
    EXPECT_EQ(format_duration("2024-01-01T10:00:00+03:00", end), text) << end;
  }
}

}  // namespace
}  // namespace quillnest_client::inspector
