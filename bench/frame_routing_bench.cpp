// Frames routed per second by the hub, beside the JSON library's bare parse
// of the same frames, on a stream shaped like the market channel's: a full
// book now and then, price changes in between.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "book/roteamento.h"

namespace {

using velatrix::book::Canal;
using velatrix::book::EstadoTravado;

// The stream and the channels below pick from this list with `% 4` and `2 + i % 2`, so it must
// hold at least four tokens, and a fifth would go unused.
const std::vector<std::string> kTokens = {
    "71321045679252212594626385532706912750332728571942532289631379312455583992563",
    "52114319501245915516055106046884209969926127482827954674443846427813813222426",
    "21742633143463906290569050155826241533067272736897614950488156847949938836455",
    "48331043336612883890938759509493159234755048973500640148014422747788308965732",
};

// Returns a JSON array holding one book, whereas price_change returns a bare object, so the stream
// has both outer shapes. Prices run from 0.49 down to 0.30 and from 0.51 up to 0.70; sizes come
// from the caller's generator, which moves on with each draw.
std::string full_book(const std::string& token, std::mt19937& rng) {
  nlohmann::json bids = nlohmann::json::array(), asks = nlohmann::json::array();
  std::uniform_int_distribution<int> amount(5, 50000);
  for (int i = 1; i <= 20; ++i) {
    bids.push_back({{"price", "0." + std::to_string(50 - i)}, {"size", std::to_string(amount(rng)) + ".25"}});
    asks.push_back({{"price", "0." + std::to_string(50 + i)}, {"size", std::to_string(amount(rng)) + ".5"}});
  }
  return nlohmann::json::array({{{"market", "0x5f65177b394277fd294cd75650044e32ba009a95022d88a0c1d565897d72f8f1"},
                                 {"asset_id", token},
                                 {"timestamp", "1765878912345"},
                                 {"hash", "0x3cd7d4f8c2b3e7c1d0a8e5f2b6a9c4d1e7f3a2b5"},
                                 {"bids", bids},
                                 {"asks", asks},
                                 {"event_type", "book"},
                                 {"tick_size", "0.01"},
                                 {"last_trade_price", "0.48"}}})
      .dump();
}

// One frame touches two tokens, a buy on `a` and a sell on `b`. Only the prices are drawn, `a`
// first, as a braced list is evaluated from left to right; the other values are constant.
std::string price_change(const std::string& a, const std::string& b, std::mt19937& rng) {
  std::uniform_int_distribution<int> price(1, 99);
  auto entry = [&](const std::string& token, const char* side) {
    return nlohmann::json{
        {"asset_id", token}, {"price", "0." + std::to_string(price(rng))},           {"size", "1250.5"},
        {"side", side},      {"hash", "0x56621a121a47ed9333273e21c83b660cff37ae50"}, {"best_bid", "0.47"},
        {"best_ask", "0.49"}};
  };
  return nlohmann::json{{"market", "0x5f65177b394277fd294cd75650044e32ba009a95022d88a0c1d565897d72f8f1"},
                        {"price_changes", {entry(a, "BUY"), entry(b, "SELL")}},
                        {"timestamp", "1765878912399"},
                        {"event_type", "price_change"}}
      .dump();
}

// Built once from a fixed seed, so both benchmarks read the same bytes and their times per frame
// can be compared. Of the 1000 frames 100 are full books and 900 are price changes.
const std::vector<std::string>& frame_stream() {
  static const std::vector<std::string> frames = [] {
    std::mt19937 rng(7);
    std::vector<std::string> out;
    for (int i = 0; i < 1000; ++i) {
      if (i % 10 == 0) {
        // Books go round the tokens: i = 0, 10, 20 and 30 take tokens 0 to 3, and i = 40 starts
        // again at 0.
        out.push_back(full_book(kTokens[(i / 10) % 4], rng));
      } else {
        // An even i pairs tokens 0 and 2, an odd one 1 and 3, so the two entries never share a
        // token.
        out.push_back(price_change(kTokens[i % 2], kTokens[2 + i % 2], rng));
      }
    }
    return out;
  }();
  return frames;
}

// Stands for the shell's emitter, which posts and returns.
class CountingSink : public velatrix::book::SaidaDeEventos {
 public:
  void emitir(const std::string&, std::string_view, std::string payload) override {
    bytes_ += payload.size();
    ++events_;
  }
  std::uint64_t events_ = 0;
  std::uint64_t bytes_ = 0;
};

// Mean time per frame, for the closing ratio.
double g_route_ns = 0, g_parse_ns = 0;

// The state and the sink are set up once per call and carried through all passes, so whatever
// routing leaves in them is there for the next pass.
void BM_RouteMarketFrames(benchmark::State& state) {
  EstadoTravado estado;
  // Eight channels in four ladder windows on one connection, two tokens each.
  for (int i = 0; i < 8; ++i) {
    // Channel i takes token i % 4 and the one after it, wrapping round: channel 3 has tokens 3 and
    // 0. Each token is thus in four channels, and a price change on tokens 0 and 2 concerns all
    // eight, each through one token.
    estado.estado.canais["canal-" + std::to_string(i)] =
        Canal{"ladder-" + std::to_string(i / 2), {kTokens[i % 4], kTokens[(i + 1) % 4]}, 0};
  }
  // Indexing alone creates the entry for connection 0, the number handed to rotear_mensagem below.
  estado.estado.conexoes[0];
  CountingSink sink;
  // Fetched before the clock starts, so building the stream is not timed.
  const auto& frames = frame_stream();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& q : frames) velatrix::book::rotear_mensagem(sink, estado, 0, q);
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  // A pass is the whole stream: 10 passes in 50 ms make 5e7 ns over 10,000 frames, or 5000 ns a
  // frame.
  g_route_ns = total / (state.iterations() * frames.size());
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(frames.size()));
  state.counters["events_per_frame"] = static_cast<double>(sink.events_) / (state.iterations() * frames.size());
}
// With no fixed count the library may call the function several times while it looks for one; each
// call overwrites g_route_ns, so the last call's mean stands.
BENCHMARK(BM_RouteMarketFrames)->Unit(benchmark::kMillisecond);

void BM_BareJsonParse(benchmark::State& state) {
  const auto& frames = frame_stream();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // DoNotOptimize keeps the compiler from dropping a parse whose result is unused. The parsed
    // value dies at the end of the statement, so freeing it is timed too.
    for (const auto& q : frames) benchmark::DoNotOptimize(nlohmann::json::parse(q));
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  g_parse_ns = total / (state.iterations() * frames.size());
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(frames.size()));
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both means are needed: a filter that skips one benchmark leaves its 0 and suppresses the line.
  // With 6000 ns routed and 4000 ns parsed the ratio is 1.50, half a parse on top of the bare one.
  if (g_route_ns > 0 && g_parse_ns > 0) {
    std::printf("rotear_mensagem %.0f ns/frame, bare parse %.0f ns/frame, ratio %.2f (rotear / parse)\n", g_route_ns,
                g_parse_ns, g_route_ns / g_parse_ns);
  }
  return 0;
}
