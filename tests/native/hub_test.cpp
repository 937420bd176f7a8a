// The hub's state and its four commands, with the connection tasks replaced
// by a recorder: which connection a channel lands on, token counts and the
// subscription frames queued for each connection.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "book/central.h"
#include "book/conexao_mercado.h"
#include "recording_sink.h"

namespace velatrix::book {
namespace {

using test_support::RecordingSink;
using Tokens = std::vector<std::string>;

class Hub : public ::testing::Test {
 protected:
  // Ids are all digits and distinct for distinct n, so they pass the token checks and no two
  // collide by accident: token(0) is "1000".
  std::string token(int n) const { return std::to_string(1000 + n); }

  // Marks a connection as connected, as its task would.
  void conectar(std::uint64_t id) {
    // The lock is held only inside this helper, so the commands called afterwards can take it.
    // `at` throws for an id the hub does not hold, so a wrong id fails the test instead of
    // creating an entry.
    std::lock_guard trava(central.estado->trava);
    central.estado->estado.conexoes.at(id).aberta = true;
  }

  // Takes every frame out of the receiver kept for this connection, so a second call returns only
  // what was queued since the first. It takes no lock on the hub's state.
  std::vector<std::string> quadros(std::uint64_t id) {
    std::vector<std::string> textos;
    while (auto texto = lancados.at(id).tirar()) textos.push_back(*texto);
    return textos;
  }

  // Copies the id out under the lock; `at` throws if the channel is not registered.
  std::uint64_t conexao_do_canal(const std::string& canal) {
    std::lock_guard trava(central.estado->trava);
    return central.estado->estado.canais.at(canal).conexao;
  }

  // Copies the per-token counts into an ordered map, so that a test can compare them with a
  // literal after the lock is released.
  std::map<std::string, std::uint64_t> contagens(std::uint64_t id) {
    std::lock_guard trava(central.estado->trava);
    const auto& tokens = central.estado->estado.conexoes.at(id).tokens;
    return {tokens.begin(), tokens.end()};
  }

  // A connection is idle once it has a time in ocioso_desde; the tests check only that it is set,
  // not its value.
  bool ociosa(std::uint64_t id) {
    std::lock_guard trava(central.estado->trava);
    return central.estado->estado.conexoes.at(id).ocioso_desde.has_value();
  }

  boost::asio::io_context io;
  RecordingSink saida;
  // Must stay declared before central. The launcher passed to central writes here, so this map has
  // to be constructed first and destroyed last.
  std::map<std::uint64_t, ReceptorDeTextos> lancados;
  // The launcher only stores the receiver and starts no task, and nothing runs io. Connections
  // therefore stay "connecting" until a test calls conectar.
  CentralDoBook central{nullptr, "https://127.0.0.1:1", io.get_executor(), saida,
                        [this](const EstadoCompartilhado&, std::uint64_t id, ReceptorDeTextos rx) {
                          // One entry per launched connection, so lancados.size() tells how many
                          // launches with distinct ids took place. emplace would ignore a second
                          // launch under the same id.
                          lancados.emplace(id, std::move(rx));
                        }};
};

TEST_F(Hub, EmptyHubReportsZeroes) {
  EXPECT_EQ(book_situacao(central).dump(), R"({"abertas":0,"canais":0,"conexoes":0,"tokens":0})");
}

TEST_F(Hub, InvalidTokenListsAreRefusedAndChangeNothing) {
  // One list per rule: no tokens, five tokens, 101 digits, an empty token, a letter, a digit
  // outside ASCII and a leading space. In the sixth list the first token is valid, so one bad
  // token refuses the whole list.
  const std::vector<Tokens> invalidas = {
      {},      {"1", "2", "3", "4", "5"}, {std::string(101, '7')}, {""},
      {"12a"}, {"1", "\xD9\xA1"},  // ARABIC-INDIC DIGIT ONE
      {" 1"},
  };
  for (const auto& tokens : invalidas) {
    EXPECT_EQ(book_abrir(central, "main", "c", tokens), "tokens inválidos") << nlohmann::json(tokens).dump();
  }
  EXPECT_EQ(book_situacao(central).dump(), R"({"abertas":0,"canais":0,"conexoes":0,"tokens":0})");
  // A refusal must come before a connection is launched, not just before the channel is stored.
  EXPECT_TRUE(lancados.empty());

  // The accepted edge of both limits at once: four tokens, one of them exactly 100 digits long.
  EXPECT_EQ(book_abrir(central, "main", "c", {std::string(100, '7'), "1", "2", "3"}), std::nullopt);
  EXPECT_EQ(book_situacao(central)["tokens"], 4);
}

TEST_F(Hub, ChannelJoinsTheConnectionCarryingOneOfItsTokens) {
  ASSERT_EQ(book_abrir(central, "ladder-a", "A", {"1", "2"}), std::nullopt);
  conectar(0);
  // "2" is already carried by connection 0, so B joins it and only "9" is new to the wire.
  ASSERT_EQ(book_abrir(central, "ladder-b", "B", {"2", "9"}), std::nullopt);

  EXPECT_EQ(lancados.size(), 1u);
  EXPECT_EQ(conexao_do_canal("B"), 0u);
  // Counts are per channel use: "2" is held by A and B, so it stands at 2, while the summary below
  // counts distinct tokens, 3 and not 4.
  EXPECT_EQ(contagens(0), (std::map<std::string, std::uint64_t>{{"1", 1}, {"2", 2}, {"9", 1}}));
  EXPECT_EQ(quadros(0), Tokens{R"({"assets_ids":["9"],"operation":"subscribe"})"});
  EXPECT_EQ(book_situacao(central).dump(), R"({"abertas":1,"canais":2,"conexoes":1,"tokens":3})");
}

TEST_F(Hub, RoomForFiftyTokensDecidesBetweenJoiningAndANewConnection) {
  // Twelve channels of four tokens fill a connection to 48. Two more make exactly 50 and still
  // fit; four more would make 52, so the channel goes to a new connection.
  struct Caso {
    int novos;
    bool nova_conexao;
  };
  for (const Caso caso : {Caso{2, false}, Caso{4, true}}) {
    SCOPED_TRACE(caso.novos);
    RecordingSink outra_saida;
    std::map<std::uint64_t, ReceptorDeTextos> conexoes;
    // Each case gets its own hub, so connection ids start again at 0. The sink and the map it uses
    // are declared above it and so outlive it.
    CentralDoBook hub{nullptr, "", io.get_executor(), outra_saida,
                      [&](const EstadoCompartilhado&, std::uint64_t id, ReceptorDeTextos rx) {
                        conexoes.emplace(id, std::move(rx));
                      }};
    int proximo = 0;
    for (int canal = 0; canal < 12; ++canal) {
      Tokens tokens;
      // proximo never repeats a token, so no channel can join through a shared one and only the
      // free room decides.
      for (int i = 0; i < 4; ++i) tokens.push_back(token(proximo++));
      ASSERT_EQ(book_abrir(hub, "main", "c" + std::to_string(canal), tokens), std::nullopt);
    }
    ASSERT_EQ(conexoes.size(), 1u);
    ASSERT_EQ(book_situacao(hub)["tokens"], 48);

    Tokens tokens;
    for (int i = 0; i < caso.novos; ++i) tokens.push_back(token(proximo++));
    ASSERT_EQ(book_abrir(hub, "main", "ultimo", tokens), std::nullopt);
    EXPECT_EQ(conexoes.size(), caso.nova_conexao ? 2u : 1u);
    std::lock_guard trava(hub.estado->trava);
    EXPECT_EQ(hub.estado->estado.canais.at("ultimo").conexao, caso.nova_conexao ? 1u : 0u);
  }
}

TEST_F(Hub, DuplicateTokenCountsTwiceAndIsReleasedOnce) {
  ASSERT_EQ(book_abrir(central, "main", "dup", {"5", "5"}), std::nullopt);
  conectar(0);
  // Both copies of "5" are counted, while the distinct total is 1. Closing has to take both off
  // again, or the token would stay at 1 and never be unsubscribed.
  EXPECT_EQ(contagens(0), (std::map<std::string, std::uint64_t>{{"5", 2}}));
  EXPECT_EQ(book_situacao(central)["tokens"], 1);

  book_fechar(central, "dup", std::nullopt);
  EXPECT_EQ(contagens(0).size(), 0u);
  // Only the unsubscribe is here: the channel was opened before conectar, and opening on a
  // connecting connection queues no frame.
  EXPECT_EQ(quadros(0), Tokens{R"({"assets_ids":["5"],"operation":"unsubscribe"})"});
  EXPECT_TRUE(ociosa(0));
}

TEST_F(Hub, CloseCode4000ResubscribesSharedTokensOtherCodesOnlyRelease) {
  // esperados holds the frames that closing channel b must queue, in order.
  struct Caso {
    std::optional<std::uint16_t> codigo;
    Tokens esperados;
  };
  const std::string sai9 = R"({"assets_ids":["9"],"operation":"unsubscribe"})";
  const std::string sai2 = R"({"assets_ids":["2"],"operation":"unsubscribe"})";
  const std::string entra2 = R"({"assets_ids":["2"],"operation":"subscribe"})";
  // Channel a still holds "2", so a plain close releases only "9". With 4000, "2" is also
  // unsubscribed and subscribed again, in that order, which leaves it subscribed for a.
  const std::vector<Caso> casos = {
      {4000, {sai9, sai2, entra2}},
      {1000, {sai9}},
      {std::nullopt, {sai9}},
      {4001, {sai9}},
  };
  std::uint64_t id = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.codigo.value_or(0));
    const std::string a = "A" + std::to_string(id), b = "B" + std::to_string(id);
    // The first token differs per case ("10", "11", ...) and "2" is the one shared with b. This
    // open happens while the connection is still connecting, so it emits no event.
    ASSERT_EQ(book_abrir(central, "main", a, {"1" + std::to_string(id), "2"}), std::nullopt);
    // Each case on its own connection: close the previous case's channels first.
    conectar(conexao_do_canal(a));
    ASSERT_EQ(book_abrir(central, "main", b, {"2", "9"}), std::nullopt);
    const std::uint64_t conexao = conexao_do_canal(b);
    // Throws away the subscribe frame for "9" that opening b has just queued, so the check below
    // sees only the frames of the close.
    quadros(conexao);

    book_fechar(central, b, caso.codigo);
    EXPECT_EQ(quadros(conexao), caso.esperados);
    // Whatever the code, a's use of "2" must survive: the count goes from 2 to 1, even when the
    // token was resubscribed.
    EXPECT_EQ(contagens(conexao).at("2"), 1u);
    book_fechar(central, a, std::nullopt);
    {
      // Without the erase, the next case could join this idle connection. The inner braces release
      // the lock before the next pass takes it again.
      std::lock_guard trava(central.estado->trava);
      central.estado->estado.conexoes.erase(conexao);  // as its task would on idling out
    }
    ++id;
  }
  EXPECT_TRUE(saida.events().size() == casos.size());  // only the "aberto" of each B
}

TEST_F(Hub, ClosingTheLastChannelWhileConnectingQueuesNothingAndMarksIdle) {
  ASSERT_EQ(book_abrir(central, "main", "c", {"1", "2"}), std::nullopt);
  EXPECT_FALSE(ociosa(0));
  book_fechar(central, "c", 1000);
  // The connection was never marked open, so there is nothing to unsubscribe on the wire; the
  // counts drop to zero all the same.
  EXPECT_TRUE(quadros(0).empty());
  EXPECT_TRUE(ociosa(0));
  EXPECT_EQ(book_situacao(central).dump(), R"({"abertas":0,"canais":0,"conexoes":1,"tokens":0})");

  // Binding a channel again clears the idle mark.
  ASSERT_EQ(book_abrir(central, "main", "d", {"3"}), std::nullopt);
  // Channel "d" reused connection 0 although it shares no token with it: an idle connection with
  // room is joined, and no second launch happens.
  EXPECT_FALSE(ociosa(0));
  EXPECT_EQ(lancados.size(), 1u);
}

TEST_F(Hub, ReopeningAnOpenChannelNameRepliesNullAndChangesNothing) {
  ASSERT_EQ(book_abrir(central, "ladder-a", "c", {"1"}), std::nullopt);
  conectar(0);
  // The name alone decides. Another window and another token are ignored, and the reply is the
  // same as for a successful open.
  EXPECT_EQ(book_abrir(central, "ladder-b", "c", {"7"}), std::nullopt);
  EXPECT_EQ(book_abrir(central, "ladder-a", "c", {"1"}), std::nullopt);
  // Held until the end of the test because canal is a reference into the shared state. quadros can
  // still be called, since it does not take this lock.
  std::lock_guard trava(central.estado->trava);
  const Canal& canal = central.estado->estado.canais.at("c");
  EXPECT_EQ(canal.janela, "ladder-a");
  EXPECT_EQ(canal.tokens, Tokens{"1"});
  // The connection is open, so a repeated open that was carried out would show here as an "aberto"
  // event, or below as a subscribe frame for "7".
  EXPECT_TRUE(saida.events().empty());
  EXPECT_TRUE(quadros(0).empty());
}

TEST_F(Hub, OpeningOnAnOpenConnectionEmitsAbertoToTheCallerOnceAndClosingEmitsNothing) {
  ASSERT_EQ(book_abrir(central, "main", "primeiro", {"1"}), std::nullopt);
  EXPECT_TRUE(saida.events().empty());  // still connecting: the task will say it
  conectar(0);
  ASSERT_EQ(book_abrir(central, "ladder-x", "segundo", {"2"}), std::nullopt);
  book_fechar(central, "segundo", std::nullopt);
  // Closing a name that was never opened is accepted and leaves no event either.
  book_fechar(central, "inexistente", 4000);

  const auto eventos = saida.events();
  ASSERT_EQ(eventos.size(), 1u);
  // The event goes to the window that opened the channel, not to that of the first channel on the
  // same connection.
  EXPECT_EQ(eventos[0].window, "ladder-x");
  EXPECT_EQ(eventos[0].name, "book:evento");
  EXPECT_EQ(eventos[0].payload, R"({"canal":"segundo","tipo":"aberto"})");
}

TEST_F(Hub, DestroyedWindowLosesExactlyItsChannels) {
  ASSERT_EQ(book_abrir(central, "main", "m", {"1", "2"}), std::nullopt);
  ASSERT_EQ(book_abrir(central, "ladder-x", "x1", {"2", "3"}), std::nullopt);
  ASSERT_EQ(book_abrir(central, "ladder-x", "x2", {"4"}), std::nullopt);
  conectar(0);

  fechar_canais_da_janela(central, "ladder-x");
  // Before the call "2" stood at 2, for m and x1. It drops to 1, while "3" and "4", held only by
  // ladder-x, disappear.
  EXPECT_EQ(contagens(0), (std::map<std::string, std::uint64_t>{{"1", 1}, {"2", 1}}));
  EXPECT_EQ(book_situacao(central)["canais"], 1);
  EXPECT_EQ(conexao_do_canal("m"), 0u);
  EXPECT_TRUE(saida.events().empty());

  book_reiniciar_janela(central, "main");
  // Restarting the window removes its last channel but keeps the connection, which still counts as
  // open.
  EXPECT_EQ(book_situacao(central).dump(), R"({"abertas":1,"canais":0,"conexoes":1,"tokens":0})");
}

TEST_F(Hub, ConnectionIdsAreNeverReused) {
  ASSERT_EQ(book_abrir(central, "main", "a", {"1"}), std::nullopt);
  // Drops connection 0 while channel "a" is on it; the channel is told the code and the reason
  // through a "fechou" event.
  conexao_caiu(saida, *central.estado, 0, 1006, "x");
  ASSERT_EQ(book_abrir(central, "main", "b", {"1"}), std::nullopt);
  // The same token "1" does not lead back to connection 0, and the new connection takes id 1
  // rather than the freed 0.
  EXPECT_EQ(conexao_do_canal("b"), 1u);
  const auto eventos = saida.events();
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].payload, R"({"canal":"a","tipo":"fechou","codigo":1006,"motivo":"x"})");
}

}  // namespace
}  // namespace velatrix::book
