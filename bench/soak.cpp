#include <algorithm>
#include <future>
#include <map>
#include <string>

#include <fmt/format.h>

#include "bench/hops.h"
#include "bench/measurement.h"
#include "support/random_bytes.h"

namespace quillnest_client::bench {
namespace {

constexpr unsigned REQUESTS = 100'000;
constexpr unsigned WARM_UP = 10'000;
constexpr unsigned BATCH = 20;  // requests in flight
constexpr unsigned RECONNECTS = 15;
constexpr std::size_t MEMORY_SLACK_KIB = 2 * KIB;

// Everything about a request follows from its number, so that either end can check every byte.
struct Exchange {
  enum class Fate { ServiceResets, ServiceResetsMidway, CallerLeavesMidway, CallerLeaves, Fine };

  unsigned number;

  Fate fate() const { return static_cast<Fate>(std::min(number % 11, 4U)); }
  std::string id() const { return std::to_string(number); }

  std::string request(std::string_view secret) const {
    const std::string body = fmt::format(R"({{"n":{},"secret":{}}})", number, secret);
    return fmt::format("POST /{} HTTP/1.1\r\nContent-Length: {}\r\n\r\n{}", number, body.size(),
                       body);
  }
  std::string as_sent() const { return request(R"("swordfish")"); }
  std::string as_rewritten() const { return request("null"); }

  std::string response() const {
    const std::size_t size = number % (number % 100 == 0 ? 100'000 : 1'000);
    return "HTTP/1.1 200 OK\r\n\r\n" + test::random_bytes(size, number);
  }
};

using Fate = Exchange::Fate;

// Until a connection brings nothing.
void serve(const Socket& listener) {
  while (true) {
    Socket caller = listener.accept();
    std::string request = caller.receive();
    if (request.empty()) {
      return;
    }
    const Exchange exchange{
        static_cast<unsigned>(std::stoul(request.substr(request.find('/') + 1)))};
    request += caller.receive_exactly(exchange.as_rewritten().size() - request.size());
    ensure(request == exchange.as_rewritten(), "the rewritten request");

    const std::string response = exchange.response();
    if (exchange.fate() == Fate::ServiceResets) {
      caller.reset();
    } else if (exchange.fate() == Fate::ServiceResetsMidway) {
      caller.send(response.substr(0, response.size() / 2));
      caller.reset();
    } else {
      caller.send(response);
    }
  }
}

// Gives the requests that will be answered, by id.
std::map<std::string, Exchange> send_batch(ClientLink& link, unsigned first) {
  std::map<std::string, Exchange> awaited;
  std::string frames;
  for (Exchange exchange{first}; exchange.number < first + BATCH; ++exchange.number) {
    const std::string id = exchange.id();
    std::string request = exchange.as_sent();
    if (exchange.fate() == Fate::CallerLeavesMidway) {
      request.resize(exchange.number % request.size());
    } else {
      awaited.emplace(id, exchange);
    }
    frames += link.open_frame(id) + ClientLink::data_frame(id, request);
    if (exchange.fate() == Fate::CallerLeavesMidway || exchange.fate() == Fate::CallerLeaves) {
      frames += link.close_frame(id);
    }
  }
  link.send(frames);
  return awaited;
}

void run_batch(ClientHop& hop, unsigned first) {
  auto awaited = send_batch(hop.link(), first);
  std::map<std::string, std::string> received;
  while (!awaited.empty()) {
    const ClientFrame frame = hop.next_frame();
    const std::string id(frame.id);
    const Exchange exchange = awaited.at(id);
    received[id] += frame.data;
    if (frame.kind == ClientFrame::Kind::Close) {
      const bool cut_short = exchange.fate() <= Fate::ServiceResetsMidway;
      ensure(cut_short ? exchange.response().starts_with(received[id])
                       : exchange.response() == received[id],
             "the service's response");
      awaited.erase(id);
      hop.link().close(id);
    }
  }
}

struct Usage {
  std::size_t memory_kib;
  std::size_t descriptors;
};

Usage usage_of(ClientHop& hop) {
  hop.settle();
  return {hop.client().memory_kib("VmRSS"), hop.client().open_descriptors()};
}

Row flatness(std::string work, const Usage& before, const Usage& after) {
  const auto describe = [](const Usage& usage) {
    return fmt::format("{:.1f} MiB, {} descriptors", static_cast<double>(usage.memory_kib) / KIB,
                       usage.descriptors);
  };
  return {.work = std::move(work),
          .client = describe(after),
          .beside = "warmed up: " + describe(before),
          .target = "flat, no wrong byte",
          .met = after.descriptors == before.descriptors &&
                 after.memory_kib <= before.memory_kib + MEMORY_SLACK_KIB};
}

}  // namespace

Rows soak() {
  const Socket listener = listen_patiently();
  ClientHop hop(listener.port(), {"HTTP", true, {R"(["BODY","JSON","DELETE","$..secret",""])"}});
  auto service = std::async(std::launch::async, serve, std::cref(listener));

  unsigned next = 0;
  const auto run_until = [&](unsigned last) {
    for (; next < last; next += BATCH) {
      run_batch(hop, next);
    }
    return usage_of(hop);
  };
  const Usage warm = run_until(WARM_UP);
  const Usage after_requests = run_until(REQUESTS);

  Usage after_reconnects{};
  for (unsigned i = 0; i < RECONNECTS; ++i) {
    send_batch(hop.link(), next);
    hop.next_frame();
    hop.reconnect();
    after_reconnects = run_until(next + 10 * BATCH);
  }

  Socket::connect(listener.port()).close();
  service.get();
  ensure(hop.client().interrupt() == 0, "a clean end");
  return {flatness("Soak: 100,000 requests with resets", warm, after_requests),
          flatness("Soak: then 15 reconnects under traffic", warm, after_reconnects)};
}

}  // namespace quillnest_client::bench
