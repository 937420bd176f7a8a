// The trader's road in the real program, in order, on a fresh data folder and
// a keyring of its own, against the loopback exchange: the first start and
// the account, the markets and a ladder window, an order by click and its
// fill, a cancel, the window's close and a restart. Pages are driven with the
// window system's clicks and keys on what the trader sees; the page is only
// read (and, for the diagnostics copy, its clipboard caught).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "peers.h"
#include "program.h"

namespace velatrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A key that is easy to look for wherever it must never be.
const std::string kKey = "0x5ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7e75ec7";
const std::string kToken = "48151623420000000001";
const std::string kOpp = "48151623420000000002";
const std::string kOtherToken = "48151623420000000003";
const std::string kCondition = "0x" + std::string(64, '4');
const std::string kOtherCondition = "0x" + std::string(64, '5');

fs::path shots_dir() {
  fs::path dir = fs::path(VELATRIX_BINARY_DIR) / "road-shots";
  fs::create_directories(dir);
  return dir;
}

[[maybe_unused]] std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The catalogue's two games; the search keeps the first.
json catalogue() {
  auto event = [](const std::string& id, const std::string& title, const std::string& question, const std::string& yes,
                  const std::string& no, const std::string& cond, int volume) {
    // Games that started half an hour ago: in play, shown under today's filter whatever the hour.
    auto started = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - 30min);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&started));
    return json{{"id", id},
                {"title", title},
                {"volume", volume},
                {"startTime", when},
                {"sport", {{"sport", "bra"}}},
                {"tags", {{{"slug", "sports"}}, {{"slug", "soccer"}}}},
                {"active", true},
                {"closed", false},
                {"markets",
                 {{{"id", "m" + id},
                   {"question", question},
                   {"conditionId", cond},
                   {"outcomes", R"(["Sim","Não"])"},
                   {"outcomePrices", R"(["0.42","0.58"])"},
                   {"clobTokenIds", json::array({yes, no}).dump()}}}}};
  };
  return json::array(
      {event("road-1", "Estrada Futebol Clube x Atlético Ladder", "Estrada vence?", kToken, kOpp, kCondition, 50000),
       event("road-2", "Outra Partida Qualquer", "Outra vence?", kOtherToken, kOtherToken + "9", kOtherCondition,
             40000)});
}

const char* kStorage = "return Object.fromEntries(Object.entries(localStorage));";

class Road {
 public:
  explicit Road(Program& p) : p_(p) {}

  // Marks the first element matching `selector` whose text (or title, or
  // label) holds `text`, then clicks it for real.
  json click_text(const std::string& label, const std::string& selector, const std::string& text) {
    // The element found, marked, and still where it was two frames later: a
    // page that is still laying out would take the click somewhere else.
    p_.wait_until(label,
                  "const el = [...document.querySelectorAll(" + json(selector).dump() +
                      ")].find((e) => [e.textContent, e.title, e.getAttribute('aria-label')]"
                      ".some((t) => (t ?? '').trim().includes(" +
                      json(text).dump() +
                      ")));\n"
                      "if (!el || el.disabled) return null;\n"
                      "document.querySelectorAll('[data-road]').forEach((e) => e.removeAttribute('data-road'));\n"
                      "el.setAttribute('data-road', '1');\n"
                      "const at = () => JSON.stringify(el.getBoundingClientRect());\n"
                      "const before = at();\n"
                      "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));\n"
                      "return at() === before;");
    return p_.click(label, "[data-road]");
  }

  bool has_text(const std::string& label, const std::string& text) {
    return p_.eval(label, "return document.body.innerText.includes(" + json(text).dump() + ");") == true;
  }
  json wait_text(const std::string& label, const std::string& text, std::chrono::milliseconds bound = 20s) {
    return p_.wait_until(label, "return document.body.innerText.includes(" + json(text).dump() + ");", bound);
  }

  // What every window shows, and a picture of each, for a failed step.
  void dump_failure() {
    try {
      for (const auto& label : p_.request({{"op", "labels"}})) {
        std::string l = label;
        std::cerr << "--- " << l << ": "
                  << p_.eval(l, "return location.pathname + location.search + '\\n' + document.body.innerText;")
                         .get<std::string>()
                  << "\n";
        p_.snapshot(l, shots_dir() / ("failure-" + l + ".png"));
      }
    } catch (const std::exception& e) {
      std::cerr << "no dump: " << e.what() << "\n";
    }
  }

  // A PNG of the window, once the page has drawn what it shows now.
  void shot(const std::string& label, const std::string& name) {
    p_.eval(label, "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return null;");
    fs::path path = shots_dir() / (name + ".png");
    json size = p_.snapshot(label, path);
    EXPECT_GT(size.value("width", 0), 0) << name;
    EXPECT_TRUE(fs::exists(path)) << name;
  }

 private:
  Program& p_;
};

}  // namespace

TEST(TraderRoad, FromFirstStartToARestart) {
  Peers peers;
  peers.request({{"op", "catalogue"}, {"events", catalogue()}});
  for (const auto& [token, cond] :
       {std::pair{kToken, kCondition}, {kOpp, kCondition}, {kOtherToken, kOtherCondition}}) {
    peers.request({{"op", "setMarket"},
                   {"token", token},
                   {"market", {{"neg_risk", false}, {"tick", "0.01"}, {"condition_id", cond}, {"v", "v2"}}}});
    peers.request({{"op", "setBook"},
                   {"token", token},
                   {"book",
                    {{"bids", {{{"price", "0.40"}, {"size", "600"}}, {{"price", "0.39"}, {"size", "300"}}}},
                     {"asks", {{{"price", "0.45"}, {"size", "800"}}, {{"price", "0.46"}, {"size", "50"}}}},
                     {"tick_size", "0.01"},
                     {"last_trade_price", "0.42"}}}});
  }
  json account = peers.request({{"op", "profileOfKey"}, {"key", kKey}});
  const std::string wallet = account["wallet"];

  fs::path home = fs::temp_directory_path() / ("velatrix-road-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  fs::path log = home / "program.log";
  std::vector<std::string> stored;  // every window's local storage, read at the end of each start
  json dump;                        // the ladder's diagnostics copy

  {
    Program p(home, false, peers.program_environment(), VELATRIX_EXE, log);
    Road road(p);
    p.wait_event("first-frame", "main");
    try {
      // 1. The first start: settings, terms, the key, credentials, the account.
      p.wait_until("main", "return location.pathname === '/settings';");
      p.wait_until("main", "return !!document.querySelector('[data-testid=login-form]');");
      p.type("main", "#settings-key", kKey);
      // Keys arrive after the driver answers: wait for all of them before moving the focus.
      p.wait_until("main", "return document.getElementById('settings-key').value.length === " +
                               std::to_string(kKey.size()) + ";");
      road.click_text("main", "label", "Lembrar");
      road.click_text("main", "label", "Li e aceito os");
      road.wait_text("main", "Aceito em");
      road.click_text("main", "button", "Conectar");
      p.wait_until("main", "return !!document.querySelector('[data-testid=ready-view], [data-testid=settings-tabs]');",
                   30s);
      road.shot("main", "road-1-settings");
      road.click_text("main", "button", "Entrar no Velatrix");

      // 2. The markets: the peer's catalogue, a search, a ladder window.
      p.wait_until("main", "return location.pathname === '/markets';", 30s);
      road.wait_text("main", "2 jogos", 30s);
      p.click("main", "[data-testid=league]");
      road.wait_text("main", "Estrada Futebol Clube");
      road.wait_text("main", "Outra Partida Qualquer");
      road.shot("main", "road-2-markets");
      p.type("main", "input[placeholder^='Buscar']", "Estrada");
      p.wait_until("main", "return document.querySelector(\"input[placeholder^='Buscar']\").value === 'Estrada';");
      p.wait_until("main", "return !document.body.innerText.includes('Outra Partida Qualquer');");
      road.shot("main", "road-2-markets-search");
      road.click_text("main", "button", "Abrir ladder · Sim");
      std::string ladder;
      p.wait_until("main", "return true;");
      for (int i = 0; i < 200 && ladder.empty(); ++i) {
        for (const auto& l : p.request({{"op", "labels"}}))
          if (l.get<std::string>().rfind("ladder-", 0) == 0) ladder = l;
        if (ladder.empty()) std::this_thread::sleep_for(100ms);
      }
      ASSERT_FALSE(ladder.empty()) << "no ladder window opened";
      p.wait_until(ladder, "return location.pathname === '/ladder' && document.querySelectorAll('.gt-row').length > 0;",
                   30s);
      std::string title = p.geometry(ladder)["title"];
      EXPECT_NE(title.find("Estrada"), std::string::npos) << title;

      // 3. The peer's book, then the same book after a stream of changes.
      // The peer's book as the ladder should show it: bids in the back column, asks in the lay column
      // (sizes under a thousand, which the ladder writes without a separator).
      auto peer_book = [&] {
        json book = peers.request({{"op", "book"}, {"token", kToken}});
        json want = {{"back", json::object()}, {"lay", json::object()}};
        auto key = [](const json& level) {
          char at[16];
          std::snprintf(at, sizeof at, "%.2f", std::stod(level["price"].get<std::string>()));
          return std::string(at);
        };
        for (const auto& l : book["bids"]) want["back"][key(l)] = l["size"];
        for (const auto& l : book["asks"]) want["lay"][key(l)] = l["size"];
        return want;
      };
      auto ladder_shows_peer = [&] {
        json want = peer_book();
        return "const want = " + want.dump() + ";\n" +
               "const side = (col) => Object.fromEntries([...document.querySelectorAll('.gt-row')]"
               ".map((r) => [Number(r.dataset.price).toFixed(2), r.querySelector(`[data-col=${col}]`)?.textContent ?? "
               "''])"
               ".filter(([, t]) => t !== ''));\n"
               "const shown = { back: side('back'), lay: side('lay') };\n"
               "return JSON.stringify(shown) === JSON.stringify(want) || null;";
      };
      p.click(ladder, ".gt-colhdr [data-col=odd]");
      p.wait_until(ladder, ladder_shows_peer(), 20s);
      road.shot(ladder, "road-3-ladder");
      // A scripted stream: sizes move, a level goes, a new one comes, on both sides.
      for (int i = 0; i < 20; ++i) {
        peers.request({{"op", "priceChange"},
                       {"token", kToken},
                       {"changes",
                        {{{"price", "0.40"}, {"size", std::to_string(500 + i)}, {"side", "BUY"}},
                         {{"price", "0.45"}, {"size", std::to_string(700 - i)}, {"side", "SELL"}}}}});
      }
      peers.request({{"op", "priceChange"},
                     {"token", kToken},
                     {"changes",
                      {{{"price", "0.39"}, {"size", "0"}, {"side", "BUY"}},
                       {{"price", "0.38"}, {"size", "250"}, {"side", "BUY"}},
                       {{"price", "0.47"}, {"size", "90"}, {"side", "SELL"}}}}});
      json after = p.wait_until(ladder, ladder_shows_peer(), 20s);
      EXPECT_EQ(after, true);
      road.shot(ladder, "road-3-ladder-after-stream");

      // 4. A click on a back row: one signed buy that the peer verified, the pending row, a partial fill.
      const std::string back40 = ".gt-row[data-price=\"0.4\"] [data-col=\"back\"]";
      const std::string mine40 = ".gt-row[data-price=\"0.4\"] [data-col=\"mybets\"]";
      auto held = [&] { return peers.request({{"op", "orders"}}); };
      // The pointer on the cell first: the header shows what a back of the stake there would leave.
      p.request({{"op", "hover"}, {"label", ladder}, {"selector", back40}});
      p.wait_until(ladder, "return !!document.querySelector('[data-pl=\"wins-projected\"]') || null;");
      road.shot(ladder, "road-4-hover");
      p.click(ladder, back40);
      json orders;
      for (int i = 0; i < 200 && (orders = held())["orders"].empty(); ++i) std::this_thread::sleep_for(50ms);
      ASSERT_EQ(orders["orders"].size(), 1u) << orders.dump();
      EXPECT_TRUE(orders["lastRefusal"].is_null()) << orders.dump();
      const json order = orders["orders"][0];
      EXPECT_EQ(order["asset_id"], kToken);
      EXPECT_EQ(order["side"], "BUY");
      EXPECT_EQ(order["price"], "0.4");
      EXPECT_EQ(order["original_size"], "10");
      p.wait_until(ladder, "return document.querySelector('" + mine40 + "')?.textContent.includes('10') || null;");
      road.shot(ladder, "road-4-pending");

      // The data API reads the fill back too, as the exchange's own order answer does.
      peers.request({{"op", "dataRows"},
                     {"user", wallet},
                     {"positions",
                      {{{"asset", kToken}, {"conditionId", kCondition}, {"current_size", "5"}, {"avgPrice", "0.4"}}}},
                     {"trades",
                      {{{"conditionId", kCondition},
                        {"asset", kToken},
                        {"side", "BUY"},
                        {"size", 5},
                        {"price", 0.4},
                        {"timestamp", std::time(nullptr)},
                        {"transaction_hash", "0x" + std::string(64, 'f')},
                        {"taker", false}}}}});
      json pushed = peers.request({{"op", "fill"},
                                   {"orderId", order["id"]},
                                   {"qty", 5},
                                   {"price", 0.4},
                                   {"tradeId", "road-trade-1"},
                                   {"statuses", {"MATCHED", "MINED", "CONFIRMED"}}});
      EXPECT_GE(pushed.get<int>(), 4) << "the fill reached no user channel";
      // The position of 5 at 0.40, once: nothing made at its own price, 5 × 0.05 five ticks above, and 5 still resting.
      auto pnl_at = [&](const std::string& price) {
        return "document.querySelector('.gt-row[data-price=\"" + price + "\"] [data-col=pnl]')?.textContent";
      };
      const std::string once = "return [" + pnl_at("0.4") + ", " + pnl_at("0.45") + ", " + pnl_at("0.5") +
                               ", document.querySelector('" + mine40 + "')?.textContent];";
      const json booked_once = json::array({"0.00", "0.25", "0.50", "5"});
      p.wait_until(ladder, "const v = (() => { " + once + " })(); return JSON.stringify(v) === '" + booked_once.dump() +
                               "' || null;");
      auto position_reads = [&] {
        int n = 0;
        for (const auto& r : peers.requests()) n += r["service"] == "data" && r["path"] == "/v2/positions";
        return n;
      };
      // The positions reading that follows a fill reports the same 5 shares: still booked once.
      const int reads = position_reads();
      for (int i = 0; i < 300 && position_reads() == reads; ++i) std::this_thread::sleep_for(100ms);
      EXPECT_GT(position_reads(), reads) << "no positions reading after the fill";
      std::this_thread::sleep_for(1s);
      EXPECT_EQ(p.eval(ladder, once), booked_once);
      road.shot(ladder, "road-4-filled");

      // A silent user channel on the way: the ladder notices, connects again, and books nothing twice.
      std::cerr << "road: a silent user channel\n";
      EXPECT_GE(peers.request({{"op", "silenceSockets"}, {"service", "clobWs"}, {"path", "/ws/user"}}).get<int>(), 1);
      p.wait_until(ladder, "return document.querySelector('[data-user-ws]')?.dataset.userWs !== 'live' || null;", 40s);
      p.wait_until(ladder, "return document.querySelector('[data-user-ws]')?.dataset.userWs === 'live' || null;", 40s);
      p.wait_until(ladder, "const v = (() => { " + once + " })(); return JSON.stringify(v.slice(0, 3)) === '" +
                               json::array({"0.00", "0.25", "0.50"}).dump() + "' || null;");

      // 5. A click on the trader's own resting order cancels it; the row clears.
      p.click(ladder, mine40);
      p.wait_until(ladder, "return document.querySelector('" + mine40 + "')?.textContent === '' || null;");
      json after_cancel;
      for (int i = 0; i < 200 && (after_cancel = held())["orders"][0]["status"] != "CANCELED"; ++i)
        std::this_thread::sleep_for(50ms);
      EXPECT_EQ(after_cancel["orders"][0]["status"], "CANCELED") << after_cancel.dump();
      road.shot(ladder, "road-5-cancelled");
      EXPECT_EQ(after_cancel["orders"][0]["size_matched"], "5") << after_cancel.dump();

      // A close at a price: a click on the P/L cell at 0.45 sells the 5 shares there.
      p.click(ladder, ".gt-row[data-price=\"0.45\"] [data-col=\"pnl\"]");
      json sold;
      for (int i = 0; i < 200 && (sold = held())["orders"].size() < 2; ++i) std::this_thread::sleep_for(50ms);
      ASSERT_EQ(sold["orders"].size(), 2u) << sold.dump();
      EXPECT_TRUE(sold["lastRefusal"].is_null()) << sold.dump();
      EXPECT_EQ(sold["orders"][1]["side"], "SELL");
      EXPECT_EQ(sold["orders"][1]["price"], "0.45");
      EXPECT_EQ(sold["orders"][1]["original_size"], "5");
      p.wait_until(ladder,
                   "return document.querySelector('.gt-row[data-price=\"0.45\"] "
                   "[data-col=mybets]')?.textContent.includes('5') || null;");
      road.shot(ladder, "road-5-close-at-price");
      p.wait_until(ladder, ladder_shows_peer(), 20s);

      // Faults on the way, survived: a refused order (told with its text, booked nowhere), a dropped
      // market channel (the book comes back equal to the peer's), a silent user channel (reconnected).
      const std::string back38 = ".gt-row[data-price=\"0.38\"] [data-col=\"back\"]";
      std::cerr << "road: a refused order\n";
      peers.request({{"op", "orderScript"}, {"script", {{"refuse", "order is duplicated"}}}});
      p.click(ladder, back38);
      road.wait_text(ladder, "Você já tem uma ordem igual nesse preço");
      p.wait_until(ladder,
                   "return document.querySelector('.gt-row[data-price=\"0.38\"] [data-col=mybets]')?.textContent === "
                   "'' || null;");
      EXPECT_EQ(held()["orders"].size(), 2u) << "a refused order was kept";
      std::cerr << "road: a dropped market channel\n";
      EXPECT_GE(peers.request({{"op", "dropSockets"}, {"service", "clobWs"}, {"path", "/ws/market"}}).get<int>(), 1);
      peers.request({{"op", "priceChange"},
                     {"token", kToken},
                     {"changes", {{{"price", "0.40"}, {"size", "333"}, {"side", "BUY"}}}}});
      p.wait_until(ladder, ladder_shows_peer(), 30s);
      // The diagnostics copy, caught on its way to the clipboard, for the scan below.
      p.eval(ladder,
             "window.__copied = [];\n"
             "if (navigator.clipboard) navigator.clipboard.writeText = async (t) => { window.__copied.push(t); };\n"
             "document.addEventListener('copy', () => window.__copied.push(document.activeElement?.value ?? "
             "String(getSelection())), true);\n"
             "return null;");
      p.click(ladder, "[data-btn=copy]");
      dump = p.wait_until(ladder, "return window.__copied.find((t) => t.length > 0) ?? null;");
      EXPECT_NE(dump.get<std::string>().find("book-por-janela"), std::string::npos) << "not the diagnostics dump";

      // 6. English chosen, the ladder window closed and its market channels with it.
      road.click_text("main", "button", "English");
      road.wait_text("main", "Markets");
      // The ladder's market channels: those that follow its token alone (the markets page follows both outcomes).
      auto ladder_channels = [&] {
        int open = 0;
        for (const auto& sck : peers.request({{"op", "sockets"}}))
          open += sck["path"] == "/ws/market" && sck["closed"] == false && sck["tokens"] == json::array({kToken});
        return open;
      };
      // The channel dropped above may still be on its way back.
      auto some_open = [](int open) { return open >= 1; };
      EXPECT_GE(poll_until(ladder_channels, some_open, 30s), 1) << peers.request({{"op", "sockets"}}).dump();
      // The layout: the orders panel hidden by its button, kept for the next ladder.
      road.click_text(ladder, "[data-panel=orders] button", "hide");
      p.wait_until(ladder, "return !document.querySelector('[data-panel=orders] .gt-panel-body') || null;");
      p.click(ladder, ".gt-winbtn--close");
      p.wait_event("window-destroyed", ladder);
      for (int i = 0; i < 200 && ladder_channels() > 0; ++i) std::this_thread::sleep_for(50ms);
      EXPECT_EQ(ladder_channels(), 0) << peers.request({{"op", "sockets"}}).dump();
      for (const auto& l : p.request({{"op", "labels"}})) stored.push_back(p.eval(l, kStorage).dump());
      // Local storage reaches the disk on WebKit's own schedule; give it time before the program is stopped.
      std::this_thread::sleep_for(3s);
    } catch (const std::exception& e) {
      road.dump_failure();
      for (const auto& r : peers.requests())
        std::cerr << r["service"].get<std::string>() << " " << r["method"].get<std::string>() << " "
                  << r["path"].get<std::string>() << "\n";
      throw;
    }
  }
  {
    // The restart: the key, the layout and the language come back.
    Program p(home, false, peers.program_environment(), VELATRIX_EXE, log);
    Road road(p);
    p.wait_event("first-frame", "main");
    p.wait_until("main", "return location.pathname === '/markets';", 30s);
    road.wait_text("main", "Markets", 30s);
    EXPECT_EQ(p.invoke("main", "has_persisted_signing_key"), true);
    road.click_text("main", "button", "Settings");
    p.wait_until("main", "return location.pathname === '/settings';");
    road.click_text("main", "[role=tab]", "Wallet");
    road.wait_text("main", "Wallet ready.");
    stored.push_back(p.eval("main", kStorage).dump());
    EXPECT_EQ(
        p.eval("main", "return JSON.parse(localStorage.getItem('velatrix_ladder_session') || '{}').ordersVisible;"),
        false);
    road.shot("main", "road-6-restarted");
  }

  // Nowhere the signing key or the credentials' secret: not in what the peers
  // received, the data folder, the program's log, local storage or the diagnostics.
  json keys = peers.request({{"op", "apiKeys"}});
  ASSERT_EQ(keys.size(), 1u);
  const std::string secret = keys[0]["secret"];
  std::string key_hex = kKey.substr(2);
  std::vector<std::pair<std::string, std::string>> places;
  places.emplace_back("requests the peers received", peers.request({{"op", "requests"}, {"full", true}}).dump());
  for (const auto& f : fs::recursive_directory_iterator(home)) {
    if (f.is_regular_file()) places.emplace_back(f.path().lexically_relative(home).string(), read_all(f.path()));
  }
  for (const auto& st : stored) places.emplace_back("local storage", st);
  places.emplace_back("diagnostics", dump.get<std::string>());
  EXPECT_GT(places.size(), 4u);
  for (const auto& [where, text] : places) {
    std::string lower = text;
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(lower.find(key_hex), std::string::npos) << "the signing key in " << where;
    EXPECT_EQ(text.find(secret), std::string::npos) << "the secret in " << where;
    EXPECT_EQ(text.find(secret.substr(0, 24)), std::string::npos) << "part of the secret in " << where;
  }
  fs::remove_all(home);
}

}  // namespace velatrix::testing
