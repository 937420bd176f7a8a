// The real program against the loopback peers: the interface's own network
// modules (on a page of the test build) reach the exchange's and the vendor's
// stand-ins through the endpoints the program was started with, and the
// driver's input and snapshots act as the window system's would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "peers.h"
#include "program.h"

namespace velatrix::testing {
namespace {

const char* kPage = "const p = window.__velatrixPeersPage;\n";
const char* kOrigin = "velatrix://app";

class PeersWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    peers_ = new Peers();
    program_ = new Program({}, false, peers_->program_environment());
    program_->wait_event("first-frame", "main");
    json r =
        program_->invoke("main", "shell:window.create",
                         {{"label", "probe"}, {"url", "/testing/peers/index.html"}, {"width", 400}, {"height", 300}});
    ASSERT_TRUE(r.is_null()) << r.dump();
    program_->wait_until("probe", "return !!window.__velatrixPeersPage;");
  }
  static void TearDownTestSuite() {
    delete program_;
    delete peers_;
  }
  void SetUp() override { peers_->request({{"op", "reset"}}); }

  // The requests the peers recorded for a service and path.
  static json recorded(const std::string& service, const std::string& path) {
    json out = json::array();
    for (const auto& r : peers_->requests()) {
      if (r["service"] == service && r["path"] == path) out.push_back(r);
    }
    return out;
  }

  static inline Peers* peers_ = nullptr;
  static inline Program* program_ = nullptr;
};

TEST_F(PeersWindow, ExchangeClockReadsTimeFromTheClobPeer) {
  json offset = program_->eval("probe", std::string(kPage) + "await p.syncClock(); return p.clockOffset();");
  ASSERT_TRUE(offset.is_number()) << offset.dump();
  EXPECT_LE(std::abs(offset.get<double>()), 2);
  json seen = recorded("clob", "/time");
  ASSERT_EQ(seen.size(), 1u) << seen.dump();
  EXPECT_EQ(seen[0]["method"], "GET");
  EXPECT_EQ(seen[0]["origin"], kOrigin);
  EXPECT_EQ(seen[0]["preflight"], false) << "a plain GET needs no preflight";
}

TEST_F(PeersWindow, BookSnapshotOnBothRoutesIsThePeersBook) {
  peers_->request({{"op", "setBook"},
                   {"token", "77"},
                   {"book",
                    {{"bids", {{{"price", "0.45"}, {"size", "100"}}}},
                     {"asks", {{{"price", "0.55"}, {"size", "30"}}}},
                     {"last_trade_price", "0.5"}}}});
  struct Case {
    const char* route;  // what the page stores for the data route
    const char* service;
    const char* path;
    bool from_page;  // the page's own request (the direct route is the native command's)
  };
  for (const Case& c : {Case{"direto", "clob", "/book", false}, Case{"servidor", "central", "/order/book/77", true}}) {
    SCOPED_TRACE(c.route);
    json snap = program_->eval("probe", std::string(kPage) + "localStorage.setItem(p.DATA_ROUTE_KEY, '" + c.route +
                                            "'); return await p.bookSnapshot('77');");
    ASSERT_TRUE(snap.is_object()) << snap.dump();
    EXPECT_EQ(snap["bids"], json::parse(R"([{"price":"0.45","size":"100"}])"));
    EXPECT_EQ(snap["asks"], json::parse(R"([{"price":"0.55","size":"30"}])"));
    json seen = recorded(c.service, c.path);
    ASSERT_EQ(seen.size(), 1u) << peers_->requests().dump();
    if (c.from_page) {
      EXPECT_EQ(seen[0]["origin"], kOrigin);
    }
  }
}

TEST_F(PeersWindow, MarketSocketConnectsToThePeersChannelAndHearsAScriptedFrame) {
  program_->eval("probe", std::string(kPage) + R"JS(
    window.__heard = [];
    const ws = p.openSocket(p.marketSocketUrl('direct', '5'), ['5']);
    ws.onmessage = (m) => window.__heard.push(String(m.data));
    await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = () => reject('socket failed'); });
    ws.send(p.subscriptionFrame(['5']));
    return true;
  )JS");
  // The subscription arrives, then a frame scripted here reaches the page.
  poll_until(
      [] {
        return peers_->request({{"op", "waitSocket"}, {"service", "clobWs"}, {"path", "/ws/market"}});
      },
      [](const json& socket) { return !socket["received"].empty(); });
  json pushed =
      peers_->request({{"op", "push"},
                       {"service", "clobWs"},
                       {"path", "/ws/market"},
                       {"frame", {{"event_type", "tick_size_change"}, {"asset_id", "5"}, {"new_tick_size", "0.001"}}}});
  EXPECT_GE(pushed.get<int>(), 1);
  json heard =
      program_->wait_until("probe", "return window.__heard.find((t) => t.includes('tick_size_change')) ?? null;");
  EXPECT_EQ(json::parse(heard.get<std::string>())["new_tick_size"], "0.001");
  json upgrade = recorded("clobWs", "/ws/market");
  ASSERT_FALSE(upgrade.empty());
  EXPECT_EQ(upgrade[0]["upgrade"], true);
  EXPECT_EQ(upgrade[0]["origin"], kOrigin);
}

TEST_F(PeersWindow, RequestThatNeedsAPreflightIsRecordedWithIt) {
  json status = program_->eval("probe", "const r = await fetch('" + peers_->endpoint("CLOB_REST_URL") +
                                            "/time', { headers: { 'X-Probe': '1' } }); return r.status;");
  EXPECT_EQ(status, 200);
  json seen = recorded("clob", "/time");
  ASSERT_EQ(seen.size(), 2u) << seen.dump();
  EXPECT_EQ(seen[0]["method"], "OPTIONS");
  EXPECT_EQ(seen[0]["preflight"], true);
  EXPECT_EQ(seen[0]["origin"], kOrigin);
  EXPECT_EQ(seen[1]["preflight"], false);
  EXPECT_EQ(seen[1]["origin"], kOrigin);
}

// Input and pictures need no peers, but run on the same window.

TEST_F(PeersWindow, DriverClickArrivesTrustedAtTheButtonsCentre) {
  program_->eval("probe", R"JS(
    const b = document.createElement('button');
    b.id = 'target';
    b.textContent = 'press';
    Object.assign(b.style, { position: 'fixed', left: '60px', top: '40px', width: '120px', height: '50px' });
    window.__clicks = [];
    for (const type of ['mousedown', 'mouseup', 'click']) {
      b.addEventListener(type, (e) => window.__clicks.push({ type, trusted: e.isTrusted, x: e.clientX, y: e.clientY }));
    }
    document.body.append(b);
    return true;
  )JS");
  json at = program_->click("probe", "#target");
  EXPECT_EQ(at["x"], 120);
  EXPECT_EQ(at["y"], 65);
  json clicks = program_->wait_until("probe", "return window.__clicks.length >= 3 ? window.__clicks : null;");
  ASSERT_EQ(clicks.size(), 3u) << clicks.dump();
  const char* order[] = {"mousedown", "mouseup", "click"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(clicks[i]["type"], order[i]);
    EXPECT_EQ(clicks[i]["trusted"], true) << clicks.dump();
    EXPECT_EQ(clicks[i]["x"], 120);
    EXPECT_EQ(clicks[i]["y"], 65);
  }
}

TEST_F(PeersWindow, TypedKeysReachTheFocusedInput) {
  program_->eval("probe", R"JS(
    const i = document.createElement('input');
    i.id = 'field';
    window.__trusted = [];
    i.addEventListener('keydown', (e) => window.__trusted.push(e.isTrusted));
    document.body.append(i);
    return true;
  )JS");
  program_->type("probe", "#field", "Abc 1.5");
  json value = program_->wait_until(
      "probe", "const v = document.getElementById('field').value; return v === 'Abc 1.5' ? v : null;");
  EXPECT_EQ(value, "Abc 1.5");
  EXPECT_EQ(program_->eval("probe", "return window.__trusted.every((t) => t) && window.__trusted.length;"), 7);
}

TEST_F(PeersWindow, SnapshotWritesAPngOfTheWindowsSize) {
  auto path = std::filesystem::temp_directory_path() / ("velatrix-snapshot-" + std::to_string(getpid()) + ".png");
  json size = program_->snapshot("probe", path);
  json g = program_->geometry("probe");
  std::ifstream png(path, std::ios::binary);
  std::vector<unsigned char> head(24);
  png.read(reinterpret_cast<char*>(head.data()), 24);
  std::filesystem::remove(path);
  ASSERT_EQ(png.gcount(), 24);
  EXPECT_EQ(std::string(head.begin() + 1, head.begin() + 4), "PNG");
  auto be32 = [&](int at) {
    return (std::uint32_t(head[at]) << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  EXPECT_EQ(be32(16), g["width"].get<std::uint32_t>());
  EXPECT_EQ(be32(20), g["height"].get<std::uint32_t>());
  EXPECT_EQ(size["width"], g["width"]);
}

}  // namespace
}  // namespace velatrix::testing
