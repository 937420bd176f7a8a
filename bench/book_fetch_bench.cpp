// `book_foto` from the router to its reply (no web view) against an HTTPS
// stand-in of the CLOB on loopback, beside one curl command-line process
// fetching the same address the same number of times over one connection.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "book/central.h"
#include "https_server.h"
#include "lib/router.h"
#include "net/runtime.h"
#include "test_certificates.h"

// Times 200 fetches of one order book made in two ways against one in-process HTTPS server: as
// router calls inside this process, and as a single curl process reading a list of addresses. Both
// benchmarks draw on the same fixture, so the address, certificates and reply body are equal. Each
// leaves its mean seconds per run in a global, which main turns into a ratio after the benchmarks
// have finished.
extern char** environ;

namespace {

using namespace velatrix;
constexpr int kFetches = 200;

// Forty levels a side: i = 1 gives a bid of 0.49 for 1037.25 and an ask of 0.51 for 2041.5, i = 40
// gives 0.10 and 0.90. Prices are joined as text without padding, so 40 is the limit: i = 41 would
// write the bid as "0.9", above every ask.
std::string book_body() {
  nlohmann::json bids = nlohmann::json::array(), asks = nlohmann::json::array();
  for (int i = 1; i <= 40; ++i) {
    bids.push_back({{"price", "0." + std::to_string(50 - i)}, {"size", std::to_string(1000 + 37 * i) + ".25"}});
    asks.push_back({{"price", "0." + std::to_string(50 + i)}, {"size", std::to_string(2000 + 41 * i) + ".5"}});
  }
  return nlohmann::json{{"market", "0x5f65177b394277fd294cd75650044e32ba009a95022d88a0c1d565897d72f8f1"},
                        {"asset_id", "71321045679252212594626385532706912750332728571942532289631379312455583992563"},
                        {"bids", bids},
                        {"asks", asks},
                        {"tick_size", "0.01"},
                        {"last_trade_price", "0.48"}}
      .dump();
}

// Member order matters: central is built from the server's address, the runtime's executor and the
// sink, so these come before it and are destroyed after it. The body is made once and captured, so
// building JSON is no part of a fetch's time.
struct Fixture {
  const test_support::TestCertificates& certificates = test_support::TestCertificates::for_process();
  test_support::HttpsServer server{certificates, [body = book_body()](const auto&, auto respond) {
                                     respond(test_support::PeerResponse{200, body});
                                   }};
  net::Runtime runtime{2};
  struct NullSink : book::SaidaDeEventos {
    void emitir(const std::string&, std::string_view, std::string) override {}
  } sink;
  book::CentralDoBook central{std::make_unique<net::HttpClient>(), server.base(), runtime.executor(), sink, nullptr};
  const std::string token = "71321045679252212594626385532706912750332728571942532289631379312455583992563";
  std::string url() const { return server.base() + "/book?token_id=" + token; }
};

// Built on the first call, which both benchmarks make ahead of their timed loops, and kept until
// the process exits.
Fixture& fixture() {
  static Fixture a;
  return a;
}

// Mean wall time of one run of kFetches fetches, for the closing ratio.
double g_fetch_s = 0, g_curl_s = 0;

// Blocks until the responder has run, on whichever thread that happens; the wait also keeps `done`
// alive for the lambda, which holds it by reference. A refused answer ends the process, so a
// failed fetch cannot pass as a fast one.
void one_fetch(Fixture& a, ManagedState& managed) {
  std::promise<bool> done;
  shell::Call call{"book_foto", nlohmann::json{{"token", a.token}}, "ladder-bench",
                   shell::Responder([&](const shell::Answer& r) { done.set_value(!r.refused); })};
  invoke_router(std::move(call), managed);
  if (!done.get_future().get()) std::abort();
}

void BM_BookFotoRouterToReply(benchmark::State& state) {
  Fixture& a = fixture();
  ManagedState managed;
  managed.central = &a.central;
  one_fetch(a, managed);  // the connection is made once, as curl's is
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFetches; ++i) one_fetch(a, managed);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  g_fetch_s = total / state.iterations();
  state.counters["fetches"] = kFetches;
  state.counters["us_per_fetch"] = g_fetch_s * 1e6 / kFetches;
}
// A fixed count spares the trial runs the library otherwise makes to choose one: 10 iterations are
// 2000 timed fetches.
BENCHMARK(BM_BookFotoRouterToReply)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CurlCommandLine(benchmark::State& state) {
  Fixture& a = fixture();
  const auto config = std::filesystem::temp_directory_path() / ("velatrix-bench-curl-" + std::to_string(getpid()));
  {
    // The inner scope closes the stream, so the list is fully written before curl reads it.
    std::ofstream out(config);
    // Each address needs an output of its own, or the bodies would land on standard output amid
    // the benchmark's report.
    for (int i = 0; i < kFetches; ++i) out << "url = \"" << a.url() << "\"\noutput = \"/dev/null\"\n";
  }
  std::string ca = a.certificates.ca_file().string(), cfg = config.string();
  std::vector<std::string> args{"curl", "-s", "--cacert", ca, "-K", cfg};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // These pointers lead into the strings of `args`, which must stay unchanged while argv is in
  // use.
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  double total = 0;
  for (auto _ : state) {
    // The span covers starting the process, its TLS handshake and its exit as well as the
    // transfers.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) std::abort();
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  g_curl_s = total / state.iterations();
  std::filesystem::remove(config);
  state.counters["fetches"] = kFetches;
  state.counters["us_per_fetch"] = g_curl_s * 1e6 / kFetches;
}
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A benchmark left out by a filter leaves its mean at 0; then no ratio is printed and nothing is
  // divided by zero.
  if (g_fetch_s > 0 && g_curl_s > 0) {
    std::printf("%d fetches: book_foto %.1f ms, curl %.1f ms, ratio %.2f (book_foto / curl)\n", kFetches,
                g_fetch_s * 1e3, g_curl_s * 1e3, g_fetch_s / g_curl_s);
  }
  return 0;
}
