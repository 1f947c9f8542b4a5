#include <unistd.h>

#include "end_to_end/harness.h"
#include "platform/file.h"

namespace quillnest_client::test {
namespace {

// The page as headless Chromium has it after loading it and running its scripts.
std::string document_at(const std::string& url) {
  const TempDir profile;
  Command browser{
      {"chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
       "--disable-background-networking", "--disable-component-update", "--disable-sync",
       "--disable-dev-shm-usage", "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
       "--user-data-dir=" + profile.path().string(), "--dump-dom", url},
      {"HOME=" + profile.path().string()}};
  if (::geteuid() == 0) {
    browser.arguments.emplace_back("--no-sandbox");
  }
  return output_of(browser);
}

// The web UI, with one script added behind each page that notes what the browser made of the logo.
class ObservedUi {
 public:
  explicit ObservedUi(std::uint16_t ui_port)
      : serving_(in_background([this, ui_port] { serve(ui_port); })) {}

  ~ObservedUi() { listener_.shut_down(); }

  std::string url(const std::string& path) const {
    return fmt::format("http://127.0.0.1:{}{}", listener_.port(), path);
  }

 private:
  void serve(std::uint16_t ui_port) const {
    std::vector<std::future<void>> connections;
    while (true) {
      connections.push_back(std::async(std::launch::async, relay, listener_.accept(), ui_port));
    }
  }

  static void relay(Socket browser, std::uint16_t ui_port) {
    const std::string request = browser.receive();
    if (request.empty()) {
      return;
    }
    const Socket ui = Socket::connect(ui_port);
    ui.send(request);
    std::string response = ui.receive_to_end();
    if (response.ends_with("</html>")) {
      response.replace(response.find("Content-Length"), 1, "X");
      response +=
          "<script>onload = () => { const logo = document.querySelector('.logo img');"
          "document.body.dataset.logo = logo.naturalWidth + ' at ' + logo.width; }</script>";
    }
    browser.send(response);
  }

  Socket listener_ = Socket::listen();
  std::future<void> serving_;
};

TEST(Browser, ThePagesLoadAndShowHostileRecordingsAsText) {
  const std::string attack =
      R"("'></title></pre></code><script>document.write('PW'+'NED')</script>)"
      R"(<img/src=x/onerror=document.write('PW'+'NED')>)";
  Tunnel tunnel("HTTP", {}, {{attack}});
  const Socket local =
      tunnel.call("1", fmt::format("POST /{0} HTTP/1.1\r\nA: {0}\r\nContent-Length: {1}\r\n\r\n{0}",
                                   attack, attack.size()));
  local.send(fmt::format("HTTP/1.1 200 {0}\r\n\r\n{0}", attack));
  local.finish_sending();
  tunnel.answer("1");
  const auto file = tunnel.installation.session_files().at(0);
  wait_until("the end record",
             [&] { return count_occurrences(read_file(file).value(), R"("t":"end")") == 1; });

  const ObservedUi ui(inspector_port(tunnel.client));
  const std::string session = "/s/" + file.stem().string();
  // How often the attack is on each page: as the host name; also as the path; as the title, the
  // path twice, and in both heads and bodies.
  const std::pair<std::string, std::size_t> pages[] = {
      {"/", 1}, {session, 2}, {session + "/r/1", 8}};
  for (const auto& [path, times] : pages) {
    const std::string document = document_at(ui.url(path));
    EXPECT_THAT(document, HasSubstr(R"(data-logo="400 at 32")")) << path;
    EXPECT_EQ(count_occurrences(document, "&lt;script&gt;document.write('PW'+'NED')"), times);
    EXPECT_EQ(count_occurrences(document, "<img"), 1) << path;
    EXPECT_THAT(document, Not(HasSubstr("PWNED"))) << path;
  }
}

}  // namespace
}  // namespace quillnest_client::test
