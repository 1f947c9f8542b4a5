#include <filesystem>
#include <future>

#include <fmt/format.h>

#include "bench/hops.h"
#include "bench/measurement.h"
#include "formats/text.h"
#include "support/random_bytes.h"
#include "support/wait_until.h"

namespace quillnest_client::bench {
namespace {

constexpr int REQUESTS = 8'000;
constexpr std::size_t BODY_BYTES = 27'600;  // makes the recording 300 MB
constexpr double TARGET_RATIO = 5;

std::string fetch(std::uint16_t port, const std::string& path) {
  const Socket browser = Socket::connect(port);
  browser.send("GET " + path + " HTTP/1.1\r\n\r\n");
  std::string page = browser.receive_to_end();
  ensure(page.ends_with("</html>"), "a page");
  return page;
}

Row compare_with_grep(std::string_view name, std::uint16_t port, const std::string& path,
                      const std::filesystem::path& recording) {
  std::vector<double> page;
  std::vector<double> grep;
  for (int round = 0; round < ROUNDS; ++round) {
    page.push_back(seconds_for([&] { fetch(port, path); }));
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

struct Transfer {
  std::string name;
  std::string block;  // sent over and over
  std::size_t upload_bytes = 0;
  std::size_t download_bytes = 0;
  std::vector<std::string> rules;
  std::size_t target_mib = 48;
};

// Records one streamed exchange, and gives the peak memory of showing it.
Row page_of(const Transfer& transfer) {
  const Socket listener = listen_patiently();
  ClientHop hop(listener.port(), {"HTTP", true, transfer.rules});
  auto service = std::async(std::launch::async, [&] {
    const Socket caller = listener.accept();
    caller.receive_to_end();
    caller.send("HTTP/1.1 200 OK\r\n\r\n");
    for (std::size_t sent = 0; sent < transfer.download_bytes; sent += transfer.block.size()) {
      caller.send(transfer.block);
    }
  });
  hop.open(post_head(transfer.upload_bytes));
  hop.send(transfer.block, transfer.upload_bytes / transfer.block.size());
  hop.close();
  hop.receive_to_end();
  service.get();

  const std::string session = "/s/" + hop.installation().session_files().front().stem().string();
  const std::uint16_t port = test::inspector_port(hop.client());
  // A row has a dash until its request's end is on the disk.
  test::wait_until("the whole recording", [&] {
    const std::string page = fetch(port, session);
    return contains(page, "status-ok\">200") && !contains(page, "<td>—</td>");
  });
  hop.client().forget_peak_memory();
  const std::string length =
      fmt::format("Body ({} байт)", transfer.upload_bytes + transfer.download_bytes);
  ensure(contains(fetch(port, session + "/r/1"), length), "the body's true length");
  return memory_row("Page of " + transfer.name, hop.client().memory_kib("VmHWM"),
                    transfer.target_mib);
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

Rows measure_large_pages() {
  const std::string binary = test::random_bytes(32 * KIB);
  return {
      page_of({.name = "a 300 MiB binary upload", .block = binary, .upload_bytes = 300 * MIB}),
      page_of({.name = "a 300 MiB binary download", .block = binary, .download_bytes = 300 * MIB}),
      page_of({.name = "30 MiB of quotes, pre and post",
               .block = std::string(32 * KIB, '"'),
               .upload_bytes = 30 * MIB,
               .rules = {R"(["HEADER","PLAIN","CREATE","","X-Tunnel: yes"])"},
               .target_mib = 256})};
}

}  // namespace quillnest_client::bench
