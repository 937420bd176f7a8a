// The hub's market-channel connections against a TLS websocket server on
// loopback, with the hub's timings scaled down: how each end of a connection
// reaches the windows, keep-alive and silence, idling out, and connect limits.
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "book/central.h"
#include "book/conexao_mercado.h"
#include "net/runtime.h"
#include "net/tls_context.h"
#include "net/websocket.h"
#include "recording_sink.h"
#include "test_certificates.h"
#include "wss_server.h"

namespace velatrix::book {
namespace {

using namespace std::chrono_literals;
using test_support::WssServer;
using test_support::WssSession;
using Eventos = std::vector<test_support::RecordedEvent>;
namespace asio = boost::asio;

// The tick is well below the other limits, so several ticks fit into each of them: three into the
// 700 ms of silence, at 200, 400 and 600 ms.
TemposDoBook tempos_de_teste() {
  TemposDoBook tempos;
  tempos.tick = 200ms;
  tempos.silencio = 700ms;
  tempos.ocioso = 600ms;
  tempos.conectar = 10s;  // only the stuck-handshake case waits for it
  return tempos;
}

// The central is declared last, so it is destroyed first, while the runtime and the sink it uses
// still exist. A server is a local of its test and is gone before the central.
class HubNaRede : public ::testing::Test {
 protected:
  const test_support::TestCertificates& certificados = test_support::TestCertificates::for_process();

  // Builds the central for one server address, which must be a valid wss URL since the parsed
  // result is used unchecked. A second call replaces the central and ends the life of the
  // reference returned before. The HTTP client is null because only market channels are used here.
  CentralDoBook& hub(const std::string& url, TemposDoBook tempos = tempos_de_teste(),
                     std::shared_ptr<net::SharedTlsContext> tls = std::make_shared<net::SharedTlsContext>()) {
    AmbienteDoMercado ambiente;
    ambiente.executor = runtime.executor();
    ambiente.tls = std::move(tls);
    ambiente.url = *net::parse_wss_url(url);
    ambiente.tempos = tempos;
    ambiente.saida = &saida;
    central = std::make_unique<CentralDoBook>(nullptr, "", runtime.executor(), saida,
                                              lancador_do_mercado(std::move(ambiente)));
    return *central;
  }

  // Looks through all events recorded so far, so an earlier event of the same type satisfies it
  // too. Returns false if the sink's own wait runs out.
  bool chegou(const std::string& tipo) {
    return saida.wait_for([&](const Eventos& eventos) {
      for (const auto& e : eventos) {
        if (e.json()["tipo"] == tipo) return true;
      }
      return false;
    });
  }

  // Needs at least one recorded event, so call it after a successful wait.
  nlohmann::json ultimo() { return saida.events().back().json(); }

  // Polls for up to 4 s, 400 steps of 10 ms, because a connection that ends silently sends no
  // event to wait for.
  bool sem_conexoes() {
    for (int i = 0; i < 400; ++i) {
      if (book_situacao(*central)["conexoes"] == 0) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Answers each keep-alive as the exchange does.
  static asio::awaitable<void> responder_pings(WssSession& s) {
    for (;;) {
      auto texto = co_await s.read();
      if (!texto) break;
      if (*texto == "PING") co_await s.send("PONG");
    }
  }

  // Reads without ever answering. To the hub this is a silent server, yet the frames it receives
  // still end up in the record.
  static asio::awaitable<void> ler_ate_o_fim(WssSession& s) {
    for (;;) {
      auto texto = co_await s.read();
      if (!texto) break;
    }
  }

  test_support::RecordingSink saida;
  net::Runtime runtime{2};
  std::unique_ptr<CentralDoBook> central;
};

TEST_F(HubNaRede, RefusedConnectionClosesEveryChannelWith1006) {
  auto& central = hub("wss://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/ws/market");
  ASSERT_EQ(book_abrir(central, "ladder-a", "a", {"1"}), std::nullopt);
  ASSERT_EQ(book_abrir(central, "ladder-b", "b", {"1", "2"}), std::nullopt);
  // One event for each channel, whether the second joined the first attempt or started its own. A
  // channel with two tokens still hears of the failure once.
  ASSERT_TRUE(saida.wait_for_count(2));
  for (const auto& evento : saida.events()) {
    const auto json = evento.json();
    EXPECT_EQ(json["tipo"], "fechou");
    EXPECT_EQ(json["codigo"], 1006);
    EXPECT_TRUE(json["motivo"].get<std::string>().starts_with("não conectou: ")) << json;
  }
  // Failed channels are forgotten entirely: nothing stays registered that could connect again.
  EXPECT_EQ(book_situacao(central).dump(), R"({"abertas":0,"canais":0,"conexoes":0,"tokens":0})");
}

TEST_F(HubNaRede, ServerWithAnUntrustedCertificateIsNotConnected) {
  test_support::TestCertificates outra_ca;
  WssServer servidor(outra_ca, ler_ate_o_fim);
  auto& central = hub(servidor.url());
  ASSERT_EQ(book_abrir(central, "main", "c", {"1"}), std::nullopt);
  ASSERT_TRUE(chegou("fechou"));
  EXPECT_EQ(ultimo()["codigo"], 1006);
  EXPECT_TRUE(ultimo()["motivo"].get<std::string>().starts_with("não conectou: ")) << ultimo();
  // The handshake fails before the websocket exists, so not even the subscription is sent.
  EXPECT_TRUE(servidor.record().texts().empty());
}

// The program starts making the context as its windows come up; a channel
// opened before it is ready neither blocks the caller nor connects without it.
TEST_F(HubNaRede, FirstConnectionWaitsForTheTlsContextBeingMade) {
  WssServer servidor(certificados, ler_ate_o_fim);
  std::promise<void> liberar;
  // The factory blocks until liberar is set, which stands for a context that is slow to make.
  // Sharing the future makes the capture copyable.
  auto tls = std::make_shared<net::SharedTlsContext>([pronto = liberar.get_future().share()] {
    pronto.wait();
    return net::tls_client_context();
  });
  tls->start();
  auto& central = hub(servidor.url(), tempos_de_teste(), tls);
  // Opened from another thread, so that a blocking call shows up as a wait that runs out.
  auto abrir = std::async(std::launch::async, [&central] {
    return book_abrir(central, "main", "c", {"1"}) == std::nullopt &&
           book_abrir(central, "ladder-a", "d", {"1"}) == std::nullopt;
  });
  ASSERT_EQ(abrir.wait_for(2s), std::future_status::ready) << "opening a channel waited for the context";
  EXPECT_TRUE(abrir.get());
  // Gives a connection that did not wait for the context time to reach the server and be counted.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(servidor.record().connections(), 0);
  EXPECT_TRUE(saida.events().empty());

  liberar.set_value();
  ASSERT_TRUE(saida.wait_for_count(2));
  for (const auto& evento : saida.events()) EXPECT_EQ(evento.json()["tipo"], "aberto") << evento.payload;
  // Both channels ask for token 1, but it is subscribed once, on a single shared connection.
  ASSERT_TRUE(servidor.record().wait_for_text(R"({"assets_ids":["1"],"type":"market"})"));
  EXPECT_EQ(servidor.record().connections(), 1);
}

TEST_F(HubNaRede, TlsContextThatCannotBeMadeClosesEveryChannelLikeAFailedConnect) {
  WssServer servidor(certificados, ler_ate_o_fim);
  int feitos = 0;
  // The return type is spelled out because the body only throws and would otherwise be deduced as
  // void.
  auto tls = std::make_shared<net::SharedTlsContext>([&feitos]() -> asio::ssl::context {
    ++feitos;
    throw std::runtime_error("sem raízes");
  });
  auto& central = hub(servidor.url(), tempos_de_teste(), tls);
  ASSERT_EQ(book_abrir(central, "ladder-a", "a", {"1"}), std::nullopt);
  // Waiting for the first failure makes sure that the second channel starts a new connection and
  // does not join the failing one.
  ASSERT_TRUE(saida.wait_for_count(1));
  // A later connection hears the same failure; the context is not made again.
  ASSERT_EQ(book_abrir(central, "ladder-b", "b", {"2"}), std::nullopt);
  ASSERT_TRUE(saida.wait_for_count(2));
  for (const auto& evento : saida.events()) {
    const auto json = evento.json();
    EXPECT_EQ(json["tipo"], "fechou");
    EXPECT_EQ(json["codigo"], 1006);
    // The text of the exception follows the same prefix as any other connect failure.
    EXPECT_EQ(json["motivo"], "não conectou: sem raízes");
  }
  EXPECT_EQ(feitos, 1);
  EXPECT_EQ(servidor.record().connections(), 0);
  EXPECT_EQ(book_situacao(central).dump(), R"({"abertas":0,"canais":0,"conexoes":0,"tokens":0})");
}

TEST_F(HubNaRede, ServerCloseFramePassesItsCodeAndReasonOrGives1005) {
  struct Caso {
    std::optional<std::pair<int, std::string>> status;
    int codigo;
    std::string motivo;
  };
  // A code with a reason, a code without one, and a close frame with no status at all, which is
  // reported as 1005.
  for (const Caso& caso : {Caso{std::pair{1001, std::string("indo embora")}, 1001, "indo embora"},
                           Caso{std::pair{4321, std::string()}, 4321, ""}, Caso{std::nullopt, 1005, ""}}) {
    SCOPED_TRACE(caso.codigo);
    WssServer servidor(certificados, [status = caso.status](WssSession& s) -> asio::awaitable<void> {
      // Reading the subscription first puts the close after the opening, so "aberto" always comes
      // before "fechou".
      co_await s.read();
      co_await s.close(status);
    });
    auto& central = hub(servidor.url());
    // The sink is shared by the three rounds, so each one looks only at the two events added after
    // this count.
    const std::size_t antes = saida.events().size();
    ASSERT_EQ(book_abrir(central, "main", "c", {"1"}), std::nullopt);
    ASSERT_TRUE(saida.wait_for_count(antes + 2));
    const auto recebidos = saida.events();
    EXPECT_EQ(recebidos[antes].payload, R"({"canal":"c","tipo":"aberto"})");
    const auto fechou = recebidos[antes + 1].json();
    EXPECT_EQ(fechou["tipo"], "fechou");
    EXPECT_EQ(fechou["codigo"], caso.codigo);
    EXPECT_EQ(fechou["motivo"], caso.motivo);
    EXPECT_EQ(servidor.record().texts().at(0), R"({"assets_ids":["1"],"type":"market"})");
    EXPECT_EQ(book_situacao(central)["conexoes"], 0);
  }
}

TEST_F(HubNaRede, StreamEndingWithoutCloseFrameGives1006) {
  // Returning after the first read ends the stream without a close frame.
  WssServer servidor(certificados, [](WssSession& s) -> asio::awaitable<void> { co_await s.read(); });
  auto& central = hub(servidor.url());
  ASSERT_EQ(book_abrir(central, "main", "c", {"1"}), std::nullopt);
  ASSERT_TRUE(chegou("fechou"));
  EXPECT_EQ(ultimo()["codigo"], 1006);
  EXPECT_EQ(ultimo()["motivo"], "conexão terminou");
}

TEST_F(HubNaRede, SilentServerIsClosedWith4001AfterKeepAlives) {
  WssServer servidor(certificados, ler_ate_o_fim);
  auto& central = hub(servidor.url());
  ASSERT_EQ(book_abrir(central, "main", "c", {"1"}), std::nullopt);
  ASSERT_TRUE(chegou("fechou"));
  // The window is given 4001 and a reason, while the server gets a close frame without status,
  // recorded as -1.
  EXPECT_EQ(saida.events().back().payload,
            R"({"canal":"c","tipo":"fechou","codigo":4001,"motivo":"a Polymarket parou de responder"})");
  // The close frame without status, after the keep-alives.
  ASSERT_TRUE(servidor.record().wait_for([](const auto& r) { return !r.closes().empty(); }));
  EXPECT_EQ(servidor.record().closes(), std::vector<int>{-1});
  const auto textos = servidor.record().texts();
  // The first text is the subscription, so at least one PING must have followed before the hub
  // gave up.
  ASSERT_GE(textos.size(), 2u);
  EXPECT_EQ(textos[1], "PING");
}

TEST_F(HubNaRede, ServerSendingOnlyPingsStaysConnectedAndGetsEachPayloadBack) {
  WssServer servidor(certificados, [](WssSession& s) -> asio::awaitable<void> {
    // Reading has to go on beside the pings, since the pongs are only recorded when they are read.
    s.read_in_background();
    // Pings for longer than the silence limit; nothing else from the server.
    for (int i = 0; i < 12; ++i) {
      co_await s.ping("p" + std::to_string(i));
      co_await s.sleep_for(100ms);
    }
    // Returning would end the connection, so the handler stays for the checks. The 12 pings take
    // about 1.2 s, beyond the 700 ms silence limit, so only counting pings as activity keeps the
    // channel open.
    co_await s.sleep_for(10s);
  });
  auto& central = hub(servidor.url());
  ASSERT_EQ(book_abrir(central, "main", "c", {"1"}), std::nullopt);
  ASSERT_TRUE(servidor.record().wait_for([](const auto& r) { return r.pongs().size() >= 12; }));
  std::vector<std::string> esperados;
  for (int i = 0; i < 12; ++i) esperados.push_back("p" + std::to_string(i));
  EXPECT_EQ(servidor.record().pongs(), esperados);
  // Control frames are answered on the connection and never become "msg" events.
  EXPECT_EQ(saida.events().size(), 1u);  // "aberto" only
  EXPECT_EQ(book_situacao(central)["abertas"], 1);
}

TEST_F(HubNaRede, PongIsNotRoutedOtherFramesAreAndLaterChannelsSubscribe) {
  WssServer servidor(certificados, [](WssSession& s) -> asio::awaitable<void> {
    co_await s.read();
    co_await s.send("PONG");
    co_await s.send("pong");
    co_await s.send(R"({"event_type":"book","asset_id":"1"})");
    // Answering the keep-alives stops the silence limit from closing the connection during the
    // rest of the test.
    co_await responder_pings(s);
  });
  auto& central = hub(servidor.url());
  ASSERT_EQ(book_abrir(central, "main", "c", {"1"}), std::nullopt);
  // Frames arrive in order, so once this message is in, both pongs before it have been handled.
  ASSERT_TRUE(chegou("msg"));
  // Token 1 is already subscribed on this connection, so the next request names only token 2.
  ASSERT_EQ(book_abrir(central, "ladder-x", "d", {"2", "1"}), std::nullopt);
  ASSERT_TRUE(servidor.record().wait_for_text(R"({"assets_ids":["2"],"operation":"subscribe"})"));
  const auto eventos = saida.events();
  ASSERT_EQ(eventos.size(), 3u);
  EXPECT_EQ(eventos[0].payload, R"({"canal":"c","tipo":"aberto"})");
  // The frame is passed on as a string, unparsed, with its quotes escaped.
  EXPECT_EQ(eventos[1].payload, R"({"canal":"c","tipo":"msg","data":"{\"event_type\":\"book\",\"asset_id\":\"1\"}"})");
  EXPECT_EQ(eventos[2].window, "ladder-x");
  EXPECT_EQ(eventos[2].payload, R"({"canal":"d","tipo":"aberto"})");
}

TEST_F(HubNaRede, ConnectionWithoutTokensIdlesOutSilently) {
  // This server answers every PING, so the connection ends for want of tokens and not through
  // silence.
  WssServer servidor(certificados, responder_pings);
  auto& central = hub(servidor.url());
  ASSERT_EQ(book_abrir(central, "main", "c", {"1"}), std::nullopt);
  ASSERT_TRUE(chegou("aberto"));
  book_fechar(central, "c", std::nullopt);
  ASSERT_TRUE(sem_conexoes());
  ASSERT_TRUE(servidor.record().wait_for([](const auto& r) { return !r.closes().empty(); }));
  EXPECT_EQ(servidor.record().closes(), std::vector<int>{-1});
  // Just the "aberto" from the start: the channel was closed by its own window, and nobody is left
  // to be told about the idle end.
  EXPECT_EQ(saida.events().size(), 1u);
  const auto textos = servidor.record().texts();
  EXPECT_EQ(textos.at(1), R"({"assets_ids":["1"],"operation":"unsubscribe"})");
}

TEST_F(HubNaRede, StuckHandshakeEndsWith1006AfterTheConnectLimit) {
  WssServer servidor(certificados, ler_ate_o_fim, test_support::WssMode::stall_handshake);
  TemposDoBook tempos = tempos_de_teste();
  // The usual 10 s would only make the test slow; here the limit itself is what ends the attempt.
  tempos.conectar = 700ms;
  auto& central = hub(servidor.url(), tempos);
  ASSERT_EQ(book_abrir(central, "main", "c", {"1"}), std::nullopt);
  ASSERT_TRUE(chegou("fechou"));
  const auto fechou = ultimo();
  EXPECT_EQ(fechou["codigo"], 1006);
  // The expected reason is built from Beast's own timeout error, so it follows the library's
  // wording.
  EXPECT_EQ(fechou["motivo"], "não conectou: " + boost::system::error_code(boost::beast::error::timeout).message());
  EXPECT_EQ(servidor.record().connections(), 1);
}

TEST_F(HubNaRede, ChannelsAllClosedWhileConnectingEndTheConnectionWithoutEvents) {
  // The 300 ms given to the server leaves time for book_fechar to run while the connection is
  // still being made.
  WssServer servidor(certificados, ler_ate_o_fim, test_support::WssMode::normal, 300ms);
  auto& central = hub(servidor.url());
  ASSERT_EQ(book_abrir(central, "main", "c", {"1"}), std::nullopt);
  book_fechar(central, "c", std::nullopt);
  ASSERT_TRUE(servidor.record().wait_for([](const auto& r) { return !r.closes().empty(); }));
  EXPECT_EQ(servidor.record().closes(), std::vector<int>{-1});
  // By the time the connection is up no token is wanted, so it is closed without any subscription
  // having been sent.
  EXPECT_TRUE(servidor.record().texts().empty());
  EXPECT_TRUE(sem_conexoes());
  EXPECT_TRUE(saida.events().empty());
}

}  // namespace
}  // namespace velatrix::book
