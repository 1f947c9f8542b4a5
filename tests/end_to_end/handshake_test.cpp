#include "end_to_end/harness.h"

namespace quillnest_client::test {
namespace {

using Replies = std::vector<std::string>;

const std::string CLOSE = "(close)";
const std::string RESET = "(reset)";
const std::string ADVICE =
    "Проверьте подключение к интернету или обратитесь в техническую поддержку";

// Answers each of the client's messages with the next reply.
Socket play(const ScriptedServer& server, const Replies& replies) {
  Socket connection = server.accept();
  for (const std::string& reply : replies) {
    EXPECT_NE(connection.receive(), "");
    if (reply == CLOSE) {
      connection.finish_sending();
    } else if (reply == RESET) {
      connection.reset();
    } else {
      connection.send(reply);
    }
  }
  return connection;
}

TEST(Handshake, SomeFailuresStopTheClient) {
  const std::pair<Replies, std::string> cases[] = {
      {{"EHLO.2"}, "Несовместимые версии. Требуется обновление приложения"},
      {{"EHLO.+01", "AUTH.ok"}, "Ошибка авторизации"},
      {{"EHLO.1", CLOSE}, "Ошибка авторизации"},
      {{"EHLO.1", "ERRR.Токен не валиден\n"}, "Токен не валиден"},
      {{"EHLO.1", "AUTH.OK", "ERRR.ИСТЕКЛО ВРЕМЯ ЖИЗНИ ключа"}, "ИСТЕКЛО ВРЕМЯ ЖИЗНИ ключа"},
  };
  const Installation installation;
  const ScriptedServer server;
  for (const auto& [replies, message] : cases) {
    RunningClient client(installation, {{"TCP", "80"}});
    EXPECT_EQ(play(server, replies).receive(), "");
    EXPECT_EQ(client.wait(), 1);
    EXPECT_EQ(client.errors(), "Фатальная ошибка, остановка: " + message + "\n");
    EXPECT_EQ(client.output(), "");
  }
}

TEST(Handshake, OtherFailuresAreRetried) {
  const auto after_auth = [](Replies rest) {
    rest.insert(rest.begin(), {"EHLO.1", " AUTH.OK\r\n"});
    return rest;
  };
  const std::pair<Replies, std::string> cases[] = {
      {{"ehlo.1"}, "Неверный формат ответа EHLO"},
      {{CLOSE}, "Неверный формат ответа EHLO"},
      {{"EHLO. 1"}, "Неверный формат версии"},
      {{"ERRR."}, ""},
      {{"EHLO.1", RESET}, "Ошибка получения данных от сервера. " + ADVICE},
      {after_auth({"OPTS.NO"}), "Ошибка настройки подключения"},
      {after_auth({"OPTS.OKRULX"}), "Ошибка настройки подключения"},
      {after_auth({"OPTS.OKRULE.2.{}"}), "невалидный JSON правила"},
      {after_auth({"OPTS.OKRULE.16777216."}), "правила не уместились в 16777216 байт"},
      {after_auth({"OPTS.OKRULE.0.", "NO"}), "Неверный формат ответа на подключение"},
      {after_auth({"OPTS.OKRULE.0.", "ERRR.порт занят"}), "порт занят"},
  };
  const Installation installation;
  for (const auto& [replies, message] : cases) {
    const ScriptedServer server;
    const RunningClient client(installation, {{"TCP", "80"}});
    const Socket connection = play(server, replies);
    client.wait_for_errors(" сек\n");
    EXPECT_THAT(client.errors(),
                StartsWith("Не удалось подключиться: " + message + "\nПовтор через 1 сек\n"));
  }
}

TEST(Handshake, AConnectionLostAmidTheRulesIsRetried) {
  const Installation installation;
  const ScriptedServer server;
  const RunningClient client(installation, {{"TCP", "80"}});
  play(server, {"EHLO.1", "AUTH.OK", "OPTS.OKRULE.9.["}).close();
  client.wait_for_errors(": сервер закрыл соединение до завершения передачи правил\n");
  play(server, {"EHLO.1", "AUTH.OK", "OPTS.OKRULE.9.["}).reset();
  client.wait_for_errors(": Ошибка чтения RULE от сервера\n");
}

TEST(Handshake, RulesMayShareAReadWithTheOptionsReply) {
  // The reply's read takes 1024 bytes, so white space decides where it cuts the first frame. The
  // last cut falls just behind a space inside the rule, which must not be trimmed away.
  const std::string frames = R"(RULE.38.["HEADER","PLAIN","CREATE","","A:  b"]RULE.0.dropped)";
  const Installation installation;
  const ScriptedServer server;
  for (const std::size_t shared : {std::size_t{0}, std::size_t{1}, frames.find(" b")}) {
    const RunningClient client(installation, {{"HTTP", "80"}});
    const std::string reply = "OPTS.OK" + std::string(1024 - 7 - shared, '\n') + frames;
    const Socket connection = play(server, {"EHLO.1", "AUTH.OK", reply, "CONN."});
    client.wait_for_output("Для подключения используйте: \nHTTP режим");
    EXPECT_THAT(client.output(), HasSubstr("(правил: 1)"));
  }
}

TEST(Handshake, TheRuleFramesAreLimitedInTotal) {
  const std::string large = rule("BODY", "PLAIN", "UPDATE", "a", std::string(6 * MIB, 'b'));
  const std::string frame = fmt::format("RULE.{}.{}", large.size(), large);
  const Installation installation;
  const ScriptedServer server;
  const RunningClient client(installation, {{"TCP", "80"}});
  const Socket connection =
      play(server, {"EHLO.1", "AUTH.OK", "OPTS.OK" + frame + frame + frame.substr(0, 20)});
  client.wait_for_errors("Не удалось подключиться: правила не уместились в 16777216 байт\n");
}

TEST(Reconnecting, ASessionResetsTheDelayThatFailuresHaveRaised) {
  const Installation installation;
  const RunningClient client(installation, {{"TCP", "80"}});
  const std::string unreachable =
      "Не удалось подключиться: Не удалось подключиться к серверу. " + ADVICE + "\n";
  client.wait_for_errors(unreachable + "Повтор через 1 сек\n" + unreachable +
                         "Повтор через 2 сек\n");
  const ScriptedServer server;
  server.accept_session().reset();
  client.wait_for_errors("Соединение с сервером потеряно, переподключаюсь…\nПовтор через 1 сек\n");
  const auto link = server.accept_session();
  client.wait_for_output("Для подключения используйте: public.example\n", 2);
}

TEST(Reconnecting, TheReasonForALostSessionIsGiven) {
  const std::pair<std::string, std::string> cases[] = {
      {"PING.ERRR. bye PING.", "Ошибка от сервера:  bye PING.\n"},
      {"PING.TCPO.x", "Ошибка чтения от сервера: неверный кадр\n"},
      {"PING.MESG.1.67108864.", "Ошибка чтения от сервера: неверный кадр\n"},
      {RESET, "Ошибка чтения от сервера: Connection reset by peer\n"},
  };
  for (const auto& [bytes, reason] : cases) {
    Tunnel tunnel("TCP");
    if (bytes == RESET) {
      tunnel.link->socket().reset();
    } else {
      tunnel.link->send(bytes);
      EXPECT_EQ(tunnel.link->socket().receive_to_end(), "PONG");
    }
    tunnel.client.wait_for_errors(reason + "Соединение с сервером потеряно, переподключаюсь…\n");
  }
}

}  // namespace
}  // namespace quillnest_client::test
