// What the hub reads and writes on the wire: token ids found in frames, the
// routing of frames to channels, subscription frames and event payloads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "book/eventos.h"
#include "book/inscricao.h"
#include "book/roteamento.h"
#include "recording_sink.h"

namespace velatrix::book {
namespace {

using Ids = std::unordered_set<std::string>;

TEST(ColetarAssets, FindsIdsWhereTheRouterLooksAndNowhereElse) {
  struct Caso {
    const char* quadro;
    Ids esperados;
  };
  // Numbers become the digits they were written with: 123.0 keeps its ".0", and
  // 18446744073709551615, the largest unsigned 64-bit value, is not rounded. Booleans and null
  // give no id. "price_changes" wins over "changes" when both are present, and ids under other
  // keys, such as "market" or "data", are not looked at.
  const std::vector<Caso> casos = {
      {R"({"asset_id":"11"})", {"11"}},
      {R"({"asset_id":"11","asset":"22"})", {"11", "22"}},
      {R"({"asset_id":123})", {"123"}},
      {R"({"asset_id":-5})", {"-5"}},
      {R"({"asset_id":18446744073709551615})", {"18446744073709551615"}},
      {R"({"asset_id":1.5})", {"1.5"}},
      {R"({"asset_id":123.0})", {"123.0"}},
      {R"({"asset_id":true,"asset":null})", {}},
      {R"([{"asset_id":"A"},{"asset_id":"B"}])", {"A", "B"}},
      {R"({"event_type":"price_change","price_changes":[{"asset_id":"A"},{"asset_id":"B"}]})", {"A", "B"}},
      {R"({"price_changes":[{"asset_id":"A"}],"changes":[{"asset_id":"B"}]})", {"A"}},
      {R"({"changes":[{"asset_id":"B"}]})", {"B"}},
      {R"({"market":{"asset_id":"A"},"data":[{"asset_id":"B"}]})", {}},
      {R"([{"price_changes":[{"asset_id":"A"}]}])", {"A"}},  // A at depth 3
      {R"([[{"price_changes":[{"asset_id":"A"}]}]])", {}},   // A at depth 4
      {R"([[[{"asset_id":"A"}]]])", {"A"}},                  // object at depth 3
      {R"([[[[{"asset_id":"A"}]]]])", {}},                   // object at depth 4
      {R"("123")", {}},
  };
  for (const auto& caso : casos) {
    // A fresh set for each frame, because coletar_assets adds to the set it is given.
    Ids ids;
    // The frame itself is depth 0 and each array or nested object adds one. In
    // [{"price_changes":[{...}]}] the steps are array 0, object 1, inner array 2 and item 3, the
    // last depth still read; one more array around it puts the item at 4, where it is ignored.
    coletar_assets(nlohmann::json::parse(caso.quadro), ids, 0);
    EXPECT_EQ(ids, caso.esperados) << caso.quadro;
  }
}

// Fills the hub's state directly instead of opening channels, so the routing is tested without
// commands or connection tasks.
class Roteamento : public ::testing::Test {
 protected:
  void canal(const std::string& nome, const std::string& janela, std::vector<std::string> tokens,
             std::uint64_t conexao) {
    estado.estado.canais[nome] = Canal{janela, std::move(tokens), conexao};
    // Indexing creates the connection if it is new and leaves an existing one as it is. Its token
    // counts are not filled in, so these tests rest on the tokens listed in each channel.
    estado.estado.conexoes[conexao];
  }

  // Groups the frames received under "window/channel", so that one comparison checks the window,
  // the channel and the number of deliveries.
  std::map<std::string, std::vector<std::string>> recebidos() {
    std::map<std::string, std::vector<std::string>> por_canal;
    for (const auto& evento : saida.events()) {
      const auto json = evento.json();
      EXPECT_EQ(json["tipo"], "msg");
      // Builds the payload again from its parsed fields and compares the texts, which also pins
      // the key order and the escaping.
      EXPECT_EQ(evento.payload, serializar(EventoDoBook::msg(json["canal"], json["data"])));
      por_canal[evento.window + "/" + json["canal"].get<std::string>()].push_back(json["data"]);
    }
    return por_canal;
  }

  EstadoTravado estado;
  test_support::RecordingSink saida;
};

TEST_F(Roteamento, EachChannelOfTheConnectionHoldingANamedTokenGetsTheWholeFrameOnce) {
  canal("X", "ladder-1", {"A"}, 0);
  canal("Y", "ladder-2", {"B"}, 0);
  canal("XY", "ladder-3", {"A", "B"}, 0);
  canal("Z", "ladder-4", {"A"}, 1);  // same token, other connection
  canal("W", "ladder-5", {"C"}, 0);
  // Names A and B in one array. XY holds both tokens but must get the frame once, and the space
  // after the comma shows that the text is passed on as it came rather than written anew.
  const std::string quadro = R"([{"event_type":"book","asset_id":"A"}, {"event_type":"book","asset_id":"B"}])";

  rotear_mensagem(saida, estado, 0, quadro);
  // Z holds A but on connection 1, and W holds only C, so neither may appear here.
  EXPECT_EQ(recebidos(), (std::map<std::string, std::vector<std::string>>{
                             {"ladder-1/X", {quadro}}, {"ladder-2/Y", {quadro}}, {"ladder-3/XY", {quadro}}}));
}

TEST_F(Roteamento, FramesNamingNoHeldTokenOrNotJsonAreDropped) {
  canal("X", "ladder-1", {"A"}, 0);
  // The first three are not JSON and must be dropped without an exception; the others parse but
  // name no token held on this connection.
  for (const char* quadro : {"pong", "PONG", "{", R"({"asset_id":"B"})", R"({"event_type":"x"})", "[]"}) {
    rotear_mensagem(saida, estado, 0, quadro);
  }
  EXPECT_TRUE(saida.events().empty());
}

TEST_F(Roteamento, NumericAssetIdReachesTheChannelHoldingItsDigits) {
  canal("X", "ladder-1", {"123"}, 0);
  // Channels keep tokens as text, so the number 123 has to be turned into "123" before the lookup.
  // The data delivered still carries the number.
  rotear_mensagem(saida, estado, 0, R"({"asset_id":123,"price":"0.5"})");
  EXPECT_EQ(recebidos()["ladder-1/X"], std::vector<std::string>{R"({"asset_id":123,"price":"0.5"})"});
}

TEST(EventoDoBookTexto, KeysInOrderAbsentFieldsLeftOut) {
  // The keys are not in alphabetical order: "tipo" comes before "codigo". An "aberto" event has no
  // code or reason at all, while an empty reason, as in the next check, is still written.
  EXPECT_EQ(serializar(EventoDoBook::aberto("c1")), R"({"canal":"c1","tipo":"aberto"})");
  EXPECT_EQ(serializar(EventoDoBook::fechou("c1", 1005, "")),
            R"({"canal":"c1","tipo":"fechou","codigo":1005,"motivo":""})");
  EXPECT_EQ(serializar(EventoDoBook::fechou("c1", 1000, "sem ladders")),
            R"({"canal":"c1","tipo":"fechou","codigo":1000,"motivo":"sem ladders"})");
  // The frame travels as a string inside the event, so its quotes are escaped, while the accented
  // letter stays as UTF-8.
  EXPECT_EQ(serializar(EventoDoBook::msg("c1", R"({"asset_id":"1","p":"não"})")),
            R"({"canal":"c1","tipo":"msg","data":"{\"asset_id\":\"1\",\"p\":\"não\"}"})");
}

TEST(MensagemDeInscricao, CompactSortedKeysTokensInGivenOrder) {
  EXPECT_EQ(mensagem_de_inscricao({"1", "2"}, "subscribe"), R"({"assets_ids":["1","2"],"operation":"subscribe"})");
  EXPECT_EQ(mensagem_de_inscricao({"2", "1"}, "unsubscribe"), R"({"assets_ids":["2","1"],"operation":"unsubscribe"})");
  // Without an operation the message carries "type":"market" in its place; the two keys do not
  // appear together.
  EXPECT_EQ(mensagem_de_inscricao({"1"}, std::nullopt), R"({"assets_ids":["1"],"type":"market"})");
}

}  // namespace
}  // namespace velatrix::book
