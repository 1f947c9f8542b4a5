#include <unistd.h>

#include "end_to_end/harness.h"

namespace quillnest_client::test {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

void expect_refusal(const Installation& installation, const Command& command,
                    const std::string& message) {
  RunningClient client(installation, command);
  EXPECT_EQ(client.wait(), 1);
  EXPECT_EQ(client.errors(), message);
  EXPECT_EQ(client.output(), "");
}

// Plays the handshake up to the token, and then fails it in a way that the client retries.
std::string token_of_next_attempt(const ScriptedServer& server) {
  const Socket connection = server.accept();
  EXPECT_EQ(connection.receive(), "EHLO.1");
  connection.send("EHLO.1");
  std::string message = connection.receive();
  connection.send("ERRR.later");
  return message;
}

TEST(StartUp, ABadCommandLineIsExplained) {
  const Installation installation;
  const std::string usage = fmt::format(
      "Использование:\n"
      "{0} HTTP <локальный порт> [<имя хоста>]\n"
      "\t<локальный порт>\tпорт, на который будет выполняться переадресация HTTP трафика\n"
      "\t<имя хоста>\t\tодно из имён поддомена, указанное в панели управления (для платных "
      "тарифов)\n"
      "{0} TCP <локальный порт> [<внешний порт>]\n"
      "\t<локальный порт>\tпорт, на который будет выполняться переадресация TCP трафика\n"
      "\t<внешний порт>\t\tодин из портов, указанный в панели управления (для платных тарифов)\n"
      "{0} UDP <локальный порт> [<внешний порт>]\n"
      "\t<локальный порт>\tпорт, на который будет выполняться переадресация UDP трафика\n"
      "\t<внешний порт>\t\tодин из UDP-портов, указанный в панели управления (только для тарифа "
      "«Тервида»)\n",
      installation.executable().string());
  const std::string mode = "Поддерживаемые протоколы: HTTP, TCP и UDP\n";
  const std::string local = "Укажите <локальный порт> в диапазоне 1..=65535\n";
  const std::string remote = "Укажите <внешний порт> в диапазоне 1..=65535\n";
  const std::pair<Arguments, std::string> cases[] = {
      {{}, usage},
      {{"HTTP"}, usage},
      {{"HTTPS", "0"}, mode},
      {{"\xFF", "80"}, mode},
      {{"HTTP", "0"}, local},
      {{"TCP", "65536", "x"}, local},
      {{"UDP", " 80"}, local},
      {{"TCP", "80", "0"}, remote},
      {{"UDP", "80", "abc"}, remote},
  };
  for (const auto& [arguments, message] : cases) {
    expect_refusal(installation, {arguments}, message);
  }
}

TEST(StartUp, TheArgumentsChooseTheOptionsAndTheBanner) {
  const std::string counters = "Передано байт: 0\nПринято байт: 0\n";
  const std::string http = "HTTP режим: проброс HTTP трафика на локальный порт 80 (правил: 0)\n";
  const std::string tcp = "TCP режим: проброс TCP трафика на локальный порт 80\n" + counters;
  const std::string udp = "UDP режим: проброс UDP трафика на локальный порт 80\n" + counters;
  const std::tuple<Arguments, std::string, std::string> cases[] = {
      {{"http", "+80"}, "OPTS.HTTP", http},
      {{"Http", "0080", "demo\xFF", "extra"}, "OPTS.HTTP.demo�", http},
      {{"TCP", "80", "09000"}, "OPTS.TCP.9000", tcp},
      {{"tcp", "80", "9000", "extra"}, "OPTS.TCP", tcp},
      {{"udp", "80"}, "OPTS.UDP", udp},
      {{"UDP", "80", "53"}, "OPTS.UDP.53", udp},
  };
  const Installation installation;
  const ScriptedServer server;
  for (const auto& [arguments, options, banner] : cases) {
    RunningClient client(installation, {arguments, {"QUILLNEST_INSPECTOR=off"}});
    const Socket connection = server.accept();
    const std::pair<std::string, std::string> dialogue[] = {{"EHLO.1", "EHLO.1"},
                                                            {"AUTH.secret-token", "AUTH.OK"},
                                                            {options, "OPTS.OKRULE.0."},
                                                            {"CONN", "CONN.a.example:7\n"}};
    for (const auto& [message, reply] : dialogue) {
      ASSERT_EQ(connection.receive(), message);
      connection.send(reply);
    }
    client.wait_for_output(banner);
    EXPECT_EQ(client.interrupt(), 0);
    EXPECT_EQ(client.output(),
              "Для подключения используйте: a.example:7\n" + banner + "\nЗавершение по Ctrl+C\n");
    EXPECT_EQ(client.errors(), "");
  }
  EXPECT_FALSE(exists(installation.sessions_dir()));
}

TEST(StartUp, WithoutAKeyThePlacesAreListed) {
  const Installation installation;
  fs::remove(installation.home() / "quillnest.key");
  expect_refusal(installation, {{"HTTP", "80"}},
                 fmt::format("Файл quillnest.key не найден\n\nИскали в:\n"
                             "  {0}/bin/quillnest.key\n  {0}/home/quillnest.key\n"
                             "  {0}/home/.quillnest/quillnest.key\n\n"
                             "Ещё нет токена? Получите бесплатно на {1}\n",
                             installation.root().path().string(), SIGNUP_URL));
}

TEST(StartUp, TheFirstKeyFoundIsSentTrimmed) {
  const Installation installation;
  const ScriptedServer server;
  fs::remove(installation.home() / "quillnest.key");
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"home/.quillnest/quillnest.key", "", "AUTH."},
      {"home/quillnest.key", "\u00A0 two\nlines\r\n", "AUTH.two\nlines"},
      {"bin/quillnest.key", "ключ", "AUTH.ключ"},
  };
  for (const auto& [place, content, message] : cases) {
    installation.root().write(place, content);
    const RunningClient client(installation, {{"TCP", "80"}});
    EXPECT_EQ(token_of_next_attempt(server), message);
  }
}

TEST(StartUp, TheKeyIsReadAgainAtEveryAttempt) {
  const Installation installation;
  const ScriptedServer server;
  const auto key = installation.root().write("home/quillnest.key", "not \xFF text");
  RunningClient client(installation, {{"TCP", "80"}});
  EXPECT_EQ(server.accept().receive(), "");
  client.wait_for_errors("Не удалось подключиться: Не удалось прочитать файл ключа\n");

  installation.root().write("home/quillnest.key", "renewed");
  EXPECT_EQ(token_of_next_attempt(server), "AUTH.renewed");

  fs::remove(key);
  EXPECT_EQ(client.wait(), 1);
  EXPECT_THAT(client.errors(), HasSubstr("Фатальная ошибка, остановка: Файл quillnest.key не най"));
  EXPECT_THAT(client.errors() + client.output(), Not(HasSubstr("renewed")));
}

TEST(StartUp, TheEnvironmentChoosesTheInspectorsPort) {
  const std::pair<std::string, std::uint16_t> cases[] = {
      {"+5000", 5000}, {"", 4040}, {" 5000", 4040}, {"70000", 4040}};
  for (const auto& [value, port] : cases) {
    // Only "off" itself turns the inspector off.
    const Tunnel tunnel(
        "HTTP", {},
        {.environment = {"QUILLNEST_INSPECTOR_PORT=" + value, "QUILLNEST_INSPECTOR=OFF"}});
    // Outside a private network, a client of the user's may hold the port.
    EXPECT_THAT(tunnel.client.output() + tunnel.client.errors(),
                testing::AnyOf(EndsWith(fmt::format("Веб-инспектор: http://127.0.0.1:{}\n", port)),
                               HasSubstr(fmt::format("(порт {} занят?)", port))));
  }
}

TEST(StartUp, WithItsPortTakenTheInspectorStillRecords) {
  const Socket occupant = Socket::listen();
  const Command command{
      .environment = {fmt::format("QUILLNEST_INSPECTOR_PORT={}", occupant.port())}};
  {
    const Tunnel tunnel("HTTP", {}, command);
    EXPECT_EQ(tunnel.client.errors(),
              fmt::format("Веб-инспектор не поднят (порт {0} занят?): не удалось занять порт "
                          "инспектора 127.0.0.1:{0}. Файлы сессий всё равно пишутся в {1}\n",
                          occupant.port(), tunnel.installation.sessions_dir().string()));
    EXPECT_THAT(tunnel.client.output(), Not(HasSubstr("Веб-инспектор")));
    EXPECT_EQ(tunnel.installation.session_files().size(), 1);
  }
  const Tunnel other_mode("TCP", {}, command);
  EXPECT_EQ(other_mode.client.errors(), "");
  EXPECT_FALSE(exists(other_mode.installation.sessions_dir()));
}

TEST(StartUp, WithoutAHomeTheInspectorStaysOff) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can become a user that the system does not know";
  }
  const Installation installation;
  installation.root().write("bin/quillnest.key", "beside");
  permissions(installation.root().path(), fs::perms::group_exec | fs::perms::others_exec,
              fs::perm_options::add);
  const auto become_unknown_user = [] {
    if (::setuid(54321) != 0) {
      std::abort();
    }
  };
  const ScriptedServer server;
  const RunningClient client(installation, {{"HTTP", "80"}, {"HOME="}, become_unknown_user});
  const auto link = server.accept_session();
  client.wait_for_output("HTTP режим");
  EXPECT_EQ(client.errors(), "Инспектор выключен: Не удалось получить домашнюю директорию\n");
}

TEST(StartUp, ARuntimeThatCannotBeBuiltIsReported) {
  if (SANITIZED) {
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
  }
  const auto allow_few_descriptors = [] {
    const rlimit few{5, 5};
    ::setrlimit(RLIMIT_NOFILE, &few);
  };
  expect_refusal(Installation(), {{"TCP", "80"}, {}, allow_few_descriptors},
                 "Failed building the Runtime: Too many open files\n");
}

TEST(StartUp, TheExecutableNeedsNoLibraryButLibcAndLibm) {
  if (SANITIZED) {
    GTEST_SKIP() << "the sanitizers are shared libraries";
  }
  const Installation installation;
  const std::string needed = output_of({{"ldd", installation.executable()}});
  EXPECT_THAT(needed, HasSubstr("libc.so"));
  EXPECT_EQ(count_occurrences(needed, "\tlib"), 1 + count_occurrences(needed, "\tlibm.so"))
      << needed;
}

}  // namespace
}  // namespace quillnest_client::test
