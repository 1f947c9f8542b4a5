#include <filesystem>
#include <future>

#include <fmt/format.h>

#include "bench/hops.h"
#include "bench/measurement.h"

namespace quillnest_client::bench {
namespace {

constexpr int REQUESTS = 8'000;
constexpr std::size_t BODY_BYTES = 27'600;  // makes the recording 300 MB
constexpr double TARGET_RATIO = 5;

Row compare_with_grep(std::string_view name, std::uint16_t port, const std::string& path,
                      const std::filesystem::path& recording) {
  std::vector<double> page;
  std::vector<double> grep;
  for (int round = 0; round < ROUNDS; ++round) {
    page.push_back(seconds_for([&] {
      const Socket browser = Socket::connect(port);
      browser.send("GET " + path + " HTTP/1.1\r\n\r\n");
      ensure(browser.receive_to_end().ends_with("</html>"), "a page");
    }));
    const test::Command count{{"grep", "-c", R"("t":"begin")", recording}};
    grep.push_back(seconds_for([&] {
      ensure(test::output_of(count) == fmt::format("{}\n", REQUESTS), "every request recorded");
    }));
  }
  const double ratio = median_ratio(page, grep);
  return {fmt::format("{} page, {} MB recording", name, file_size(recording) / 1'000'000),
          fmt::format("{:.0f} ms", 1000 * median(page)),
          fmt::format("grep -c {:.0f} ms", 1000 * median(grep)),
          fmt::format("{:.2f} × grep", ratio),
          fmt::format("≤ {} ×", TARGET_RATIO),
          ratio <= TARGET_RATIO};
}

}  // namespace

Rows measure_inspector_pages() {
  const Socket listener = listen_patiently();
  ClientHop hop(listener.port(), {"HTTP", true});
  const std::string response = http_response(BODY_BYTES);
  auto service = std::async(std::launch::async, [&] { serve_http(listener, REQUESTS, response); });
  request_http(hop, REQUESTS, response.size());
  service.get();
  // The pause before the next session lets the recording come to its end.
  hop.reconnect();

  const auto recording = hop.installation().session_files().front();
  const std::string session = "/s/" + recording.stem().string();
  const std::uint16_t port = test::inspector_port(hop.client());
  return {
      compare_with_grep("List", port, "/", recording),
      compare_with_grep("Session", port, session, recording),
      compare_with_grep("Request", port, session + "/r/4000", recording),
      memory_row("Peak memory, recording and showing that", hop.client().memory_kib("VmHWM"), 48)};
}

}  // namespace quillnest_client::bench
