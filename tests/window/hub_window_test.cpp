// The order-book hub in the real program: a ladder window's channels live
// on the exchange's market channel (a TLS websocket stand-in on loopback)
// until the window is destroyed; the main window's stay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "program.h"
#include "test_certificates.h"
#include "wss_server.h"

namespace velatrix::testing {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

const char* kInvoke = "const shell = window.__velatrixShell;\n";

// Keeps every "book:evento" the page hears in window.__events.
const char* kListen = R"JS(
  window.__events = [];
  window.__velatrixShell.listen('book:evento', (e) => window.__events.push(e));
  return true;
)JS";

// Resolves with the page's events once `condition` holds for them.
std::string await_events(const std::string& condition) {
  return "for (let i = 0; i < 400; i++) {\n"
         "  const e = window.__events;\n"
         "  if (" +
         condition +
         ") return e;\n"
         "  await new Promise((r) => setTimeout(r, 50));\n"
         "}\n"
         "return { timedOut: window.__events };";
}

TEST(HubWindows, DestroyedLadderLosesItsChannelsTheMainWindowKeepsItsOwn) {
  const auto& certificates = test_support::TestCertificates::for_process();  // SSL_CERT_FILE for the program too
  test_support::WssServer market(certificates, [](test_support::WssSession& s) -> asio::awaitable<void> {
    co_await s.read();
    s.read_in_background();
    for (int i = 0; i < 600; ++i) {
      co_await s.send(R"({"event_type":"book","asset_id":"1"})");
      co_await s.send(R"({"event_type":"book","asset_id":"2"})");
      co_await s.sleep_for(100ms);
    }
  });
  ::setenv("VELATRIX_ENDPOINT_CLOB_MARKET_WS_URL", market.url().c_str(), 1);

  Program program;
  program.wait_event("first-frame", "main");
  const std::string ladder = "ladder-hub-0-abc";
  program.eval("main", std::string(kInvoke) +
                           "return await shell.invoke('shell:window.create', "
                           "{ label: '" +
                           ladder + "', url: '/', width: 400, height: 300 });");
  program.wait_event("first-frame", ladder);

  program.eval("main", kListen);
  program.eval(ladder, kListen);
  EXPECT_EQ(program.eval("main", std::string(kInvoke) +
                                     "return await shell.invoke('book_abrir', { canal: 'm', tokens: ['1'] });"),
            nullptr);
  EXPECT_EQ(program.eval(ladder, std::string(kInvoke) +
                                     "return await shell.invoke('book_abrir', { canal: 'l', tokens: ['2'] });"),
            nullptr);

  json events =
      program.eval(ladder, await_events("e.some((x) => x.tipo === 'aberto') && e.some((x) => x.tipo === 'msg')"));
  ASSERT_TRUE(events.is_array()) << events.dump();
  for (const auto& e : events) {
    EXPECT_EQ(e["canal"], "l");
    if (e["tipo"] == "msg") {
      EXPECT_EQ(e["data"], R"({"event_type":"book","asset_id":"2"})");
    }
  }
  // book_abrir's own "aberto" may come after a first frame: no order is kept there.

  program.eval("main",
               std::string(kInvoke) + "shell.invoke('shell:window.close', { label: '" + ladder + "' }); return true;");
  program.wait_event("window-destroyed", ladder);

  // The hub dropped the ladder's channel and unsubscribed its token; the
  // main window's channel is still there and still hears its frames.
  EXPECT_TRUE(market.record().wait_for_text(R"({"assets_ids":["2"],"operation":"unsubscribe"})"));
  json state = program.eval("main", std::string(kInvoke) + "return await shell.invoke('book_situacao');");
  EXPECT_EQ(state, (json{{"abertas", 1}, {"canais", 1}, {"conexoes", 1}, {"tokens", 1}}));
  const std::size_t before = program.eval("main", "return window.__events.length;").get<std::size_t>();
  json main_events = program.eval("main", await_events("e.length > " + std::to_string(before)));
  ASSERT_TRUE(main_events.is_array()) << main_events.dump();
  EXPECT_EQ(main_events[0], (json{{"canal", "m"}, {"tipo", "aberto"}}));
  for (const auto& e : main_events) {
    EXPECT_EQ(e["canal"], "m");
    EXPECT_NE(e["tipo"], "fechou");
  }
}

}  // namespace
}  // namespace velatrix::testing
