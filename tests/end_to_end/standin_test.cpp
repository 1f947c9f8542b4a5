// Real callers and real services, with the stand-in server in place of the scripted one.

#include "end_to_end/harness.h"
#include "platform/file.h"

namespace quillnest_client::test {
namespace {

class PublicService {
 public:
  PublicService(const std::string& mode, std::uint16_t local_port,
                const std::vector<std::string>& rules = {})
      : standin_(
            {{STANDIN_EXECUTABLE, installation_.root().write(
                                      "rules.json", fmt::format("[{}]", fmt::join(rules, ",")))}}) {
    standin_.wait_for_output("stand-in");
    client_.emplace(installation_, Command{{mode, std::to_string(local_port)}});
    address_ = client_->wait_for_line("Для подключения используйте: ");
  }

  const std::string& address() const { return address_; }
  std::uint16_t port() const { return port_of(address_); }
  Socket call() const { return Socket::connect(port()).with_patience(PATIENCE); }

 private:
  Installation installation_;
  Process standin_;
  std::optional<RunningClient> client_;
  std::string address_;
};

// One process that serves the files in www/ and takes uploads there by PUT. A POST to /note is
// answered with its tag and its length, and its body goes to notes.log.
constexpr std::string_view NGINX_CONFIGURATION = R"(
daemon off; master_process off; pid nginx.pid;
events {{}}
http {{
  access_log off; client_max_body_size 0;
  client_body_temp_path tmp; proxy_temp_path tmp; fastcgi_temp_path tmp;
  uwsgi_temp_path tmp; scgi_temp_path tmp;
  log_format notes escape=none $request_body;
  server {{
    listen 127.0.0.1:{0};
    root www;
    dav_methods PUT;
    location = /note {{ access_log notes.log notes; proxy_pass http://127.0.0.1:{0}/noted; }}
    location = /noted {{ return 200 "$http_x_tag $content_length"; }}
  }}
}})";

std::string curl(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"curl", "--silent", "--show-error"});
  return output_of({arguments});
}

TEST(StandIn, CurlReachesNginx) {
  const TempDir site;
  const std::uint16_t port = Socket::listen().port();
  const std::string large = random_bytes(20 * MIB);
  site.write("www/index.html", "welcome");
  const auto large_file = site.write("www/large", large);
  const auto configuration = site.write("nginx.conf", fmt::format(NGINX_CONFIGURATION, port));
  Process nginx({{"/usr/sbin/nginx", "-e", "stderr", "-p", site.path(), "-c", configuration}});
  wait_until("nginx", [&] { return exists(site.path() / "nginx.pid"); });
  const PublicService service("HTTP", port,
                              {rule("HEADER", "PLAIN", "CREATE", "", "X-Tag: tunnel"),
                               rule("BODY", "JSON", "UPDATE", "$.items[?@.n > 1].price", "19.99")});
  const std::string& url = service.address();

  EXPECT_EQ(curl({url}), "welcome");
  EXPECT_TRUE(curl({url + "/large"}) == large);

  const std::string rewritten = R"({"items":[{"n":1,"price":5},{"n":2,"price":19.99}]})";
  EXPECT_EQ(
      curl({"--json", R"({"items": [{"n": 1, "price": 5}, {"n": 2, "price": 5}]})", url + "/note"}),
      fmt::format("tunnel {}", rewritten.size()));
  wait_until("the note",
             [&] { return read_file(site.path() / "notes.log").value() == rewritten + '\n'; });

  curl({"--fail", "-H", "Transfer-Encoding: chunked", "-T", large_file, url + "/uploaded"});
  EXPECT_TRUE(read_file(site.path() / "www/uploaded").value() == large);

  nginx.interrupt();
  EXPECT_THAT(curl({"--include", url}), testing::AllOf(StartsWith("HTTP/1.1 504 Gateway Timeout"),
                                                       HasSubstr("Локальный сервер не отвечает.")));
}

TEST(StandIn, AnUpgradedConnectionCarriesBytesBothWays) {
  const Socket listener = listen_patiently();
  const PublicService service("HTTP", listener.port(), {rule("BODY", "PLAIN", "UPDATE", "a", "b")});
  const std::string request = "GET / HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n\r\n";
  const Socket caller = service.call();
  caller.send(request);
  const Socket local = listener.accept();
  EXPECT_EQ(local.receive_exactly(request.size()), request);

  std::string message = "HTTP/1.1 101 Switching Protocols\r\n\r\n";
  for (int round = 0; round < 5; ++round) {
    local.send(message);
    EXPECT_EQ(caller.receive_exactly(message.size()), message);
    message = random_bytes(5000, round);
    caller.send(message);
    EXPECT_EQ(local.receive_exactly(message.size()), message);
  }
}

TEST(StandIn, ATcpServiceSpeaksFirstAndLargeTransfersArriveIntact) {
  const Socket listener = listen_patiently();
  const PublicService service("TCP", listener.port());
  const Socket caller = service.call();
  const Socket local = listener.accept();
  local.send("220 ready\r\n");
  EXPECT_EQ(caller.receive_exactly(11), "220 ready\r\n");

  const std::string large = random_bytes(32 * MIB);
  for (const auto& [from, to] : {std::pair(&caller, &local), std::pair(&local, &caller)}) {
    const auto sending = in_background([&large, sender = from] {
      sender->send(large);
      sender->finish_sending();
    });
    EXPECT_TRUE(to->receive_to_end() == large);
  }
}

TEST(StandIn, DatagramsOfTheSmallestAndLargestSizeGoThereAndBack) {
  const Socket local = bind_udp_patiently();
  const PublicService service("UDP", local.port());
  const Socket caller = bind_udp_patiently();
  for (const std::size_t size : {0, 65507}) {
    const std::string payload = random_bytes(size);
    caller.send_to(service.port(), payload);
    const auto arrived = local.receive_datagram().value();
    EXPECT_TRUE(arrived.bytes == payload) << size;
    local.send_to(arrived.source_port, payload);
    EXPECT_TRUE(caller.receive_datagram().value().bytes == payload) << size;
  }
}

}  // namespace
}  // namespace quillnest_client::test
