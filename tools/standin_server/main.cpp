// A stand-in for the service's server, to try and to test the client against. It listens on the
// loopback address only and accepts any token.
//
//   standin-server [RULES.json]
//
// The file holds an array of the rules to send to every client.

#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "formats/json.h"
#include "formats/text.h"
#include "platform/addresses.h"
#include "platform/console.h"
#include "platform/file.h"
#include "standin_server/relays.h"

namespace quillnest_client::standin {
namespace {

std::vector<std::string> read_rules(const char* path) {
  const auto text = read_file(path);
  if (!text) {
    throw std::runtime_error(fmt::format("{}: {}", path, text.error()));
  }
  const auto document = json::parse(*text);
  if (!document || !document->as<json::Array>()) {
    throw std::runtime_error(fmt::format("{}: not a JSON array", path));
  }
  std::vector<std::string> rules;
  for (const json::Value& rule : *document->as<json::Array>()) {
    rules.push_back(json::write(rule));
  }
  return rules;
}

void serve_link(const std::shared_ptr<ClientLink>& link) {
  const bool http = link->mode() == "HTTP";
  const bool udp = link->mode() == "UDP";
  const std::uint16_t wish = parse_decimal<std::uint16_t>(link->mode_argument()).value_or(0);
  Socket entrance;
  try {
    entrance = udp ? Socket::bind_udp(wish) : Socket::listen(http ? 0 : wish);
  } catch (const std::exception& failure) {
    link->send(fmt::format("ERRR.the stand-in cannot open the port: {}", failure.what()));
    return;
  }
  link->grant(fmt::format("{}127.0.0.1:{}", http ? "http://" : "", entrance.port()));
  if (udp) {
    relay_datagrams(*link, entrance);
  } else {
    relay_connections(link, entrance);
  }
}

void serve_client(Socket socket, std::vector<std::string> rules) try {
  serve_link(std::make_shared<ClientLink>(std::move(socket), rules));
} catch (const std::exception& failure) {
  console::error("stand-in: {}", failure.what());
}

[[noreturn]] void serve(const std::vector<std::string>& rules) {
  const Socket listener = Socket::listen(SERVER_PORT);
  console::print("A local stand-in for the server listens on 127.0.0.1:{}. {}", SERVER_PORT,
                 "Only this machine can reach the addresses that it gives out.");
  while (true) {
    std::thread(serve_client, listener.accept(), rules).detach();
  }
}

}  // namespace
}  // namespace quillnest_client::standin

int main(int argc, char** argv) try {
  using namespace quillnest_client;
  console::prepare();
  standin::serve(argc > 1 ? standin::read_rules(argv[1]) : std::vector<std::string>());
} catch (const std::exception& failure) {
  quillnest_client::console::error("stand-in: {}", failure.what());
  return EXIT_FAILURE;
}
