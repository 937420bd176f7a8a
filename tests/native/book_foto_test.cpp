// `book_foto` against an HTTPS stand-in of the CLOB REST host on loopback.
#include <gtest/gtest.h>

#include <future>

#include "book/foto.h"
#include "https_server.h"
#include "lib/router.h"
#include "net/runtime.h"
#include "recording_sink.h"
#include "test_certificates.h"

namespace velatrix::book {
namespace {

using namespace std::chrono_literals;
using test_support::HttpsServer;
using test_support::PeerResponse;

// Each test gets its own server, client and central. The request handler uses alvos and retidos_
// under trava, while resposta and manter_sem_resposta are set by a test before it makes its
// request. Members go in reverse order of declaration: central before the server, the sink and the
// runtime whose executor it holds, and the server before the fields its handler touches.
class BookFoto : public ::testing::Test {
 protected:
  void SetUp() override {
    servidor = std::make_unique<HttpsServer>(test_support::TestCertificates::for_process(),
                                             [this](const test_support::PeerRequest& pedido, HttpsServer::Responder r) {
                                               {
                                                 std::lock_guard lock(trava);
                                                 alvos.push_back(pedido.target);
                                               }
                                               // Keeping the responder uncalled leaves the request
                                               // open until a test answers it or the client gives
                                               // up.
                                               if (!manter_sem_resposta) {
                                                 r(resposta);
                                               } else {
                                                 std::lock_guard lock(trava);
                                                 retidos_.push_back(std::move(r));
                                               }
                                             });
    net::HttpOptions opcoes = net::HttpOptions::from_environment();
    // Short enough that a held request ends soon by itself, which the status zero case relies on.
    opcoes.total_timeout = 500ms;
    central = std::make_unique<CentralDoBook>(std::make_unique<net::HttpClient>(opcoes), servidor->base(),
                                              runtime.executor(), saida, nullptr);
  }

  // Waits for the callback, so pronto, which the callback holds by reference, is still alive when
  // it runs. Refusals come back through the same callback as replies.
  RespostaDaFoto foto(const std::string& token) {
    std::promise<RespostaDaFoto> pronto;
    book_foto(*central, token, [&](RespostaDaFoto r) { pronto.set_value(std::move(r)); });
    return pronto.get_future().get();
  }

  // Returns a copy, so the caller can run the responders without holding trava, which the handler
  // also takes.
  std::vector<HttpsServer::Responder> retidos() {
    std::lock_guard lock(trava);
    return retidos_;
  }

  std::mutex trava;
  std::vector<std::string> alvos;
  std::vector<HttpsServer::Responder> retidos_;
  PeerResponse resposta{200, R"({"bids":[],"asks":[]})"};
  bool manter_sem_resposta = false;
  net::Runtime runtime{2};
  test_support::RecordingSink saida;
  std::unique_ptr<HttpsServer> servidor;
  std::unique_ptr<CentralDoBook> central;
};

TEST_F(BookFoto, TokenOfUpTo100DigitsIsFetchedOthersAreRefusedWithoutARequest) {
  // In turn: empty, a letter, one digit too many, a sign and a trailing space.
  for (const std::string& token :
       {std::string(), std::string("12a"), std::string(101, '1'), std::string("-1"), std::string("1 ")}) {
    const auto r = foto(token);
    EXPECT_TRUE(r.recusada);
    EXPECT_EQ(r.texto, "400|token inválido") << token;
  }
  // The count covers all five tokens, so the refusal comes before any HTTP work.
  EXPECT_EQ(servidor->requests(), 0);

  const std::string cem(100, '9');
  const auto r = foto(cem);
  EXPECT_FALSE(r.recusada);
  EXPECT_EQ(r.texto, R"({"bids":[],"asks":[]})");
  EXPECT_EQ(alvos, std::vector<std::string>{"/book?token_id=" + cem});
}

TEST_F(BookFoto, ErrorStatusKeepsTheFirst200CharactersOfTheBodyBarsIncluded) {
  // 250 characters, most of them two bytes long: characters count, not bytes.
  auto repetir = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // "não|achou " is 10 characters, so 190 of the 240 "é" fit within the 200. The bar inside the
  // body stays, so only the first bar of the text separates the status from the body.
  resposta = {404, "não|achou " + repetir("é", 240)};
  const auto r = foto("123");
  EXPECT_TRUE(r.recusada);
  EXPECT_EQ(r.texto, "404|não|achou " + repetir("é", 190));

  resposta = {503, "curto"};
  EXPECT_EQ(foto("123").texto, "503|curto");
}

TEST_F(BookFoto, InvalidUtf8IsReplacedAndAnEmpty2xxBodyIsAReply) {
  // The literal is split after \xFF because a hex escape takes in every hex digit that follows,
  // and "b" is one.
  resposta = {200,
              "{\"x\":\"a\xFF"
              "b\"}"};
  auto r = foto("1");
  EXPECT_FALSE(r.recusada);
  EXPECT_EQ(r.texto,
            "{\"x\":\"a\xEF\xBF\xBD"
            "b\"}");

  // An empty text is a valid reply, so recusada and not the text tells success from failure.
  resposta = {204, ""};
  r = foto("1");
  EXPECT_FALSE(r.recusada);
  EXPECT_EQ(r.texto, "");
}

TEST_F(BookFoto, NoAnswerWithinTheTimeOutIsStatusZero) {
  manter_sem_resposta = true;
  const auto r = foto("1");
  EXPECT_TRUE(r.recusada);
  EXPECT_TRUE(r.texto.starts_with("0|")) << r.texto;
  // More than the two characters of "0|" means that some description of the failure follows.
  EXPECT_GT(r.texto.size(), 2u);
}

TEST_F(BookFoto, NothingListeningIsStatusZero) {
  // The central keeps the base address it got in SetUp, where nobody listens once the server is
  // gone.
  servidor.reset();
  const auto r = foto("1");
  EXPECT_TRUE(r.recusada);
  EXPECT_TRUE(r.texto.starts_with("0|")) << r.texto;
}

TEST_F(BookFoto, SlowSnapshotsInFlightDoNotHoldUpASynchronousCommand) {
  manter_sem_resposta = true;
  net::HttpOptions opcoes = net::HttpOptions::from_environment();
  opcoes.total_timeout = 60s;  // the order below decides, not a clock
  // Swapped in before the first request, as the 500 ms client from SetUp could end the held
  // requests early and add their refusals to ordem.
  central->http = std::make_unique<net::HttpClient>(opcoes);

  std::mutex ordem_trava;
  std::condition_variable respondeu;
  std::vector<std::string> ordem;
  // Builds a call whose answer is appended to ordem as label and value. The label is captured by
  // copy because the parameter is a reference that is gone by the time the answer arrives.
  auto chamada = [&](std::string nome, nlohmann::json payload, const std::string& rotulo) {
    return shell::Call{std::move(nome), std::move(payload), "ladder-a",
                       shell::Responder([&, rotulo](const shell::Answer& a) {
                         std::lock_guard lock(ordem_trava);
                         ordem.push_back(rotulo + (a.refused ? " recusa " : " ") + a.value.dump());
                         respondeu.notify_all();
                       })};
  };
  ManagedState managed;
  managed.central = central.get();

  ASSERT_TRUE(invoke_router(chamada("book_foto", {{"token", "1"}}, "foto1"), managed));
  ASSERT_TRUE(invoke_router(chamada("book_foto", {{"token", "2"}}, "foto2"), managed));
  // Both requests are at the server, which holds them.
  for (int i = 0; i < 2000 && servidor->requests() < 2; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(servidor->requests(), 2);

  ASSERT_TRUE(invoke_router(chamada("book_situacao", nlohmann::json::object(), "situacao"), managed));
  {
    // There is no wait before this check: the answer must be there when invoke_router returns,
    // with both snapshots still pending.
    std::lock_guard lock(ordem_trava);
    ASSERT_EQ(ordem.size(), 1u);
    EXPECT_EQ(ordem[0], R"(situacao {"abertas":0,"canais":0,"conexoes":0,"tokens":0})");
  }

  for (auto& r : retidos()) r({200, R"({"bids":[]})"});
  std::unique_lock lock(ordem_trava);
  ASSERT_TRUE(respondeu.wait_for(lock, 20s, [&] { return ordem.size() == 3; }));
  // The two snapshots may finish in either order. The first entry is left out of the sort since
  // its place is what was tested.
  std::sort(ordem.begin() + 1, ordem.end());
  // The body arrives as a JSON string holding the server's text, not as a parsed object, hence the
  // escaped quotes.
  EXPECT_EQ(ordem[1], R"(foto1 "{\"bids\":[]}")");
  EXPECT_EQ(ordem[2], R"(foto2 "{\"bids\":[]}")");
}

TEST_F(BookFoto, TokenArgumentIsReadByTheTask) {
  ManagedState managed;
  managed.central = central.get();
  std::promise<shell::Answer> pronto;
  shell::Call call{"book_foto", nlohmann::json{{"token", 12}}, "main",
                   shell::Responder([&](shell::Answer a) { pronto.set_value(std::move(a)); })};
  // The call is accepted even though the token is a number; the refusal arrives later through the
  // responder.
  ASSERT_TRUE(invoke_router(std::move(call), managed));
  const shell::Answer a = pronto.get_future().get();
  EXPECT_TRUE(a.refused);
  EXPECT_EQ(a.value,
            "invalid args `token` for command `book_foto`: [json.exception.type_error.302] type must be "
            "string, but is number");
}

}  // namespace
}  // namespace velatrix::book
