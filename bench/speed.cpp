#include <algorithm>
#include <array>
#include <functional>
#include <future>
#include <optional>

#include <fmt/format.h>

#include "bench/hops.h"
#include "bench/measurement.h"
#include "support/random_bytes.h"

namespace quillnest_client::bench {
namespace {

constexpr std::size_t TRANSFER_MIB = 512;
constexpr std::size_t BLOCK = 32 * KIB;
constexpr std::size_t BLOCKS = TRANSFER_MIB * MIB / BLOCK;
constexpr std::size_t MESSAGE = 64;
constexpr int ROUND_TRIPS = 10'000;
constexpr int REQUESTS = 3'000;
constexpr int DELAYED_REQUESTS = 20;
constexpr int DATAGRAMS = 50'000;
constexpr int DATAGRAMS_IN_FLIGHT = 32;

struct Workload {
  std::string name;
  ClientHop::Options client;
  double units;  // of work in one run
  std::string unit;
  std::optional<double> target;
  std::function<void(const Socket& listener)> service;
  std::function<void(Hop&)> caller;
};

void swallow_upload(const Socket& listener) {
  const Socket caller = listener.accept();
  std::array<char, 256 * KIB> room;
  for (std::size_t left = BLOCKS * BLOCK; left > 0;) {
    const std::size_t count = receive_eagerly(caller, room).size();
    ensure(count > 0, "the whole upload");
    left -= count;
  }
}

void upload(Hop& hop) {
  const std::string block = test::random_bytes(BLOCK);
  hop.open(block);
  hop.send(block, BLOCKS - 1);
  hop.receive_to_end();
  hop.close();
}

void offer_download(const Socket& listener) {
  const Socket caller = listener.accept();
  caller.receive();
  const std::string block = test::random_bytes(BLOCK);
  for (std::size_t i = 0; i < BLOCKS; ++i) {
    caller.send(block);
  }
}

void download(Hop& hop) {
  hop.open("go");
  ensure(hop.receive_to_end() == BLOCKS * BLOCK, "the whole download");
  hop.close();
}

void echo(const Socket& listener) {
  const Socket caller = listener.accept();
  std::array<char, MESSAGE> room;
  for (int i = 0; i < ROUND_TRIPS; ++i) {
    caller.send(caller.receive(room));
  }
}

void make_round_trips(Hop& hop) {
  const std::string message = test::random_bytes(MESSAGE);
  hop.open(message);
  for (int i = 1; i <= ROUND_TRIPS; ++i) {
    ensure(hop.receive() == message, "the echo");
    hop.send(message, i < ROUND_TRIPS ? 1 : 0);
  }
  hop.receive_to_end();
  hop.close();
}

Row compare(const Workload& workload) {
  const Socket listener = listen_patiently();
  const std::array<std::unique_ptr<Hop>, 3> hops = {
      no_hop(listener.port()), haproxy_hop(listener.port()),
      std::make_unique<ClientHop>(listener.port(), workload.client)};
  std::array<std::vector<double>, 3> rates;
  for (int round = 0; round < ROUNDS; ++round) {
    for (std::size_t i = 0; i < hops.size(); ++i) {
      auto service = std::async(std::launch::async, workload.service, std::cref(listener));
      rates[i].push_back(workload.units / seconds_for([&] { workload.caller(*hops[i]); }));
      service.get();
    }
  }
  const auto& [direct, haproxy, client] = rates;
  const double ratio = median_ratio(client, haproxy);
  return {workload.name,
          fmt::format("{:.0f} {}", median(client), workload.unit),
          fmt::format("HAProxy {:.0f}, no hop {:.0f}", median(haproxy), median(direct)),
          fmt::format("{:.{}f} × HAProxy", ratio, ratio < 0.1 ? 3 : 2),
          workload.target ? fmt::format("≥ {:.1f} ×", *workload.target) : "",
          ratio >= workload.target.value_or(0)};
}

// Keeps a few datagrams on their way to an echoing service and back: too few for any to be lost.
double echoes_per_second(const Socket& service, const std::function<void()>& send,
                         const std::function<void()>& receive) {
  auto echoing = std::async(std::launch::async, [&] {
    for (int i = 0; i < DATAGRAMS; ++i) {
      const auto datagram = service.receive_datagram().value();
      service.send_to(datagram.source_port, datagram.bytes);
    }
  });
  const double seconds = seconds_for([&] {
    for (int i = 0; i < DATAGRAMS + DATAGRAMS_IN_FLIGHT; ++i) {
      if (i >= DATAGRAMS_IN_FLIGHT) {
        receive();
      }
      if (i < DATAGRAMS) {
        send();
      }
    }
  });
  echoing.get();
  return DATAGRAMS / seconds;
}

Row compare_udp() {
  const Socket service = test::bind_udp_patiently();
  const Socket caller = test::bind_udp_patiently();
  const std::uint16_t port = service.port();
  ClientHop hop(port, {"UDP"});
  const std::string message = test::random_bytes(MESSAGE);
  std::vector<double> direct;
  std::vector<double> client;
  for (int round = 0; round < ROUNDS; ++round) {
    direct.push_back(echoes_per_second(
        service, [&] { caller.send_to(port, message); }, [&] { caller.receive_datagram(); }));
    client.push_back(echoes_per_second(
        service, [&] { hop.send(message, 1); },
        [&] { ensure(hop.receive() == message, "the echo"); }));
  }
  return {"UDP, 64-byte datagrams echoed, 32 in flight", fmt::format("{:.0f} /s", median(client)),
          fmt::format("no hop {:.0f}", median(direct)),
          fmt::format("{:.2f} × no hop", median_ratio(client, direct))};
}

// The client sets no socket options, so the close frame waits until the response is acknowledged.
Row compare_with_usual_acknowledgements(std::string_view response) {
  const auto serve = [&](const Socket& listener) {
    serve_http(listener, DELAYED_REQUESTS, response);
  };
  const auto request = [&](Hop& hop) {
    hop.acknowledge_as_usual();
    request_http(hop, DELAYED_REQUESTS, response.size());
  };
  return compare({"HTTP requests, ordinary acknowledgements",
                  {"HTTP"},
                  DELAYED_REQUESTS,
                  "/s",
                  std::nullopt,
                  serve,
                  request});
}

// The dearest of three heads that never end: one long token, empty lines, and a malformed head with
// empty lines behind it.
Row dripped_head() {
  constexpr std::size_t FRAMES = 65'537;
  constexpr double TARGET_SECONDS = 0.3;
  ClientHop hop(listen_patiently().port(), {"HTTP"});
  double worst = 0;
  for (const std::size_t tildes : {FRAMES, std::size_t{0}, FRAMES / 2}) {
    const double before = hop.client().processor_seconds();
    hop.open("");
    hop.send("~", tildes);
    hop.send("\n", FRAMES - tildes);
    ensure(hop.next_frame().kind == ClientFrame::Kind::Close, "the request to be dropped");
    worst = std::max(worst, hop.client().processor_seconds() - before);
  }
  return {.work = "A head in 65,537 one-byte frames",
          .client = fmt::format("{:.2f} s of processor", worst),
          .target = fmt::format("< {} s", TARGET_SECONDS),
          .met = worst < TARGET_SECONDS};
}

}  // namespace

Rows measure_speed() {
  const std::string response = http_response(KIB);
  const auto serve = [&](const Socket& listener) { serve_http(listener, REQUESTS, response); };
  const auto request = [&](Hop& hop) { request_http(hop, REQUESTS, response.size()); };
  return {
      compare({"TCP upload, 512 MiB", {"TCP"}, TRANSFER_MIB, "MiB/s", 1.2, swallow_upload, upload}),
      compare(
          {"TCP download, 512 MiB", {"TCP"}, TRANSFER_MIB, "MiB/s", 1.1, offer_download, download}),
      compare({"64-byte round trips", {"TCP"}, ROUND_TRIPS, "/s", 0.9, echo, make_round_trips}),
      compare({"HTTP requests, inspector off", {"HTTP"}, REQUESTS, "/s", 1.5, serve, request}),
      compare({"HTTP requests, recorded", {"HTTP", true}, REQUESTS, "/s", 1.0, serve, request}),
      compare_with_usual_acknowledgements(response),
      compare_udp(),
      dripped_head(),
  };
}

}  // namespace quillnest_client::bench
