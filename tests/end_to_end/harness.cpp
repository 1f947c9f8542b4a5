#include "end_to_end/harness.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "formats/json.h"
#include "support/private_network.h"

namespace quillnest_client::test {
namespace {

Command with_arguments(Command command, const std::string& mode, std::uint16_t local_port) {
  command.arguments.insert(command.arguments.begin(), {mode, std::to_string(local_port)});
  return command;
}

ClientFrame required(const std::optional<ClientFrame>& frame) {
  if (!frame) {
    throw std::runtime_error("the client has closed the connection");
  }
  return *frame;
}

}  // namespace

RunningClient::RunningClient(const Installation& installation, Command command)
    : Process(installation.command(std::move(command))) {}

RunningClient::~RunningClient() {
  if (!was_waited_for()) {
    EXPECT_NO_THROW(EXPECT_EQ(interrupt(), 0));
  }
  if (testing::Test::HasFailure() || std::uncaught_exceptions() > 0) {
    std::cerr << "The client's standard error:\n" << errors().substr(0, 20000);
  }
}

std::unique_ptr<ClientLink> ScriptedServer::accept_session(
    const std::vector<std::string>& rules) const {
  auto link = std::make_unique<ClientLink>(accept(), rules);
  link->grant("public.example");
  return link;
}

Tunnel::Tunnel(const std::string& mode, const std::vector<std::string>& rules, Command command)
    : service(mode == "UDP" ? bind_udp_patiently() : listen_patiently()),
      local_port(service.port()),
      client(installation, with_arguments(std::move(command), mode, local_port)),
      link(server.accept_session(rules)) {
  expect_silence();
}

Socket Tunnel::call(std::string_view id, std::string_view bytes) {
  link->open(id);
  if (!bytes.empty()) {
    link->data(id, bytes);
  }
  return service.accept();
}

std::string Tunnel::next_frame() {
  return std::string(required(link->next_frame()).bytes);
}

std::string Tunnel::answer(std::string_view id) {
  std::string bytes;
  while (true) {
    const ClientFrame frame = required(link->next_frame());
    EXPECT_EQ(frame.id, id);
    if (frame.kind != ClientFrame::Kind::Data) {
      return bytes;
    }
    bytes += frame.data;
  }
}

void Tunnel::expect_silence() {
  // Twice, so that a task which was ready at the first has had its turn by the second.
  for (int round = 0; round < 2; ++round) {
    link->send("PING.");
    EXPECT_EQ(next_frame(), "PONG");
  }
}

void Tunnel::reconnect() {
  link.reset();
  link = server.accept_session();
  expect_silence();
}

std::string rule(std::string_view type, std::string_view data_type, std::string_view action,
                 std::string_view from, std::string_view to) {
  std::string text = fmt::format(R"({{"type":"{}","dataType":"{}","action":"{}","from":)", type,
                                 data_type, action);
  json::append_string(text, from);
  json::append_string(text += R"(,"to":)", to);
  return text + '}';
}

std::vector<std::string> Gate::environment() const {
  return {"LD_PRELOAD=" STALL_LIBRARY, variable_ + '=' + (directory_.path() / "gate").string()};
}

void Gate::close() const {
  directory_.write("gate", "");
}

void Gate::wait_until_reached() const {
  wait_until(variable_, [&] { return exists(directory_.path() / "gate.reached"); });
}

void Gate::open() const {
  std::filesystem::remove(directory_.path() / "gate");
}

void set_limit(const Process& process, decltype(RLIMIT_NOFILE) resource, rlim_t limit) {
  rlimit limits{};
  ASSERT_EQ(::prlimit(process.pid(), resource, nullptr, &limits), 0);
  limits.rlim_cur = limit;
  ASSERT_EQ(::prlimit(process.pid(), resource, &limits, nullptr), 0);
}

}  // namespace quillnest_client::test

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  quillnest_client::test::enter_private_network();
  return RUN_ALL_TESTS();
}
