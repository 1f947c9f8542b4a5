#include <future>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/hops.h"
#include "bench/measurement.h"
#include "support/repeat.h"

namespace quillnest_client::bench {
namespace {

using test::repeat;

constexpr int REQUESTS = 1'000;
constexpr double TARGET_RATIO = 0.5;

// `path` is spelled as in a JSON string.
ClientHop::Options deleting(std::string_view path) {
  return {"HTTP", false, {fmt::format(R"(["BODY","JSON","DELETE","{}",""])", path)}};
}

double requests_per_second(ClientHop& hop, const Socket& listener) {
  const std::string body = R"({"buyer":{"name":"Ann","card":"4111"}})";
  const std::string response = http_response(KIB);
  auto service = std::async(std::launch::async, [&] {
    for (int i = 0; i < REQUESTS; ++i) {
      const Socket caller = listener.accept();
      for (std::string request; !request.ends_with(R"("card":null}})");) {
        const std::string more = caller.receive();
        ensure(!more.empty(), "a rewritten body");
        request += more;
      }
      caller.send(response);
    }
  });
  const double seconds = seconds_for(
      [&] { request_http(hop, REQUESTS, response.size(), post_head(body.size()) + body); });
  service.get();
  return REQUESTS / seconds;
}

Row path_with_a_pattern() {
  const Socket listener = listen_patiently();
  ClientHop plain_hop(listener.port(), deleting("$..card"));
  plain_hop.stop_listening();
  ClientHop pattern_hop(listener.port(), deleting(R"($..[?match(@.name,'\\\\p{L}{2,30}')].card)"));
  std::vector<double> plain;
  std::vector<double> pattern;
  for (int round = 0; round < ROUNDS; ++round) {
    plain.push_back(requests_per_second(plain_hop, listener));
    pattern.push_back(requests_per_second(pattern_hop, listener));
  }
  const double ratio = median_ratio(pattern, plain);
  return {"JSON rule with a pattern in its path",
          fmt::format("{:.0f} /s", median(pattern)),
          fmt::format("plain path {:.0f}", median(plain)),
          fmt::format("{:.2f} × plain", ratio),
          fmt::format("≥ {} ×", TARGET_RATIO),
          ratio >= TARGET_RATIO};
}

// Bodies of 128 MiB, one after another, each costly in its own way.
Row hostile_bodies() {
  constexpr std::size_t BODY_BYTES = 128 * MIB;
  constexpr std::size_t VALUES = 2'090'000;
  ClientHop hop(listen_patiently().port(), deleting("$..a..a..a..a..a..a"));
  const auto post = [&](std::string body, char filler, std::string_view end) {
    body.resize(BODY_BYTES - end.size(), filler);
    body += end;
    hop.open(post_head(body.size()));
    for (std::size_t at = 0; at < body.size(); at += MIB) {
      hop.send(std::string_view(body).substr(at, MIB), 1);
    }
    hop.receive_to_end();
    hop.close();
  };
  std::string members = "{";
  for (std::size_t i = 0; i < VALUES; ++i) {
    members += fmt::format(R"("{0:028}":"{0:028}",)", i);
  }
  const std::string nest = repeat(R"({"a":)", 99) + "0" + repeat("}", 99) + ",";
  post("[" + repeat("0,", BODY_BYTES / 2 - 2), ' ', "0]");
  post(std::move(members), ' ', R"("":0})");
  post("[" + repeat(nest, VALUES / 100) + '"', 'x', "\"]");
  post("\"", 'x', "");
  post("", '\n', "?");
  return memory_row("Peak memory, hostile bodies under a rule", hop.client().memory_kib("VmHWM"),
                    768);
}

}  // namespace

Rows measure_body_rules() {
  return {path_with_a_pattern(), hostile_bodies()};
}

}  // namespace quillnest_client::bench
