// Two ladder windows of one account in the real program against the
// loopback peers: their open-orders polls share one read at the exchange,
// and "centre all" typed into one centres both, through WebKitGTK's
// broadcast channel and storage events between real windows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "peers.h"
#include "program.h"

namespace velatrix::testing {
namespace {

using namespace std::chrono_literals;

const char* kKey = "0x8b3a350cf5c34c9194ca85829a2df0ec3153be0318b5e2d3348e872092edffba";
const char* kSigner = "0x9965507D1a55bcC2695C58ba16FB37d819B0A4dc";
const char* kFunder = "0xFD58AAb093B1C93D7D29FF03a63A2DEEe9C6Ea34";
const char* kToken = "77777777777777777771";
const char* kOpp = "77777777777777777772";
const std::string kCond = "0x" + std::string(64, '7');
const char* kLadders[] = {"ladder-orders-1", "ladder-orders-2"};
const int kPollMs = 10'000;

std::string ladder_url() {
  return std::string("/ladder?token=") + kToken + "&opp=" + kOpp + "&cond=" + kCond +
         "&popup=true&title=Copa%20%E2%80%94%20Vencedor%20%C2%B7%20Brasil";
}

// The price of the row in the middle of the grid; null while it is scrolled to the top.
const char* kMiddle = R"JS(
  const el = document.querySelector('[data-ladder-scroll]');
  if (!el || el.scrollTop === 0) return null;
  const b = el.getBoundingClientRect();
  return document.elementFromPoint(b.left + 20, b.top + b.height / 2)?.closest('.gt-row')?.dataset.price ?? null;
)JS";

const char* kBestBidShown = R"JS(
  const el = document.querySelector('[data-ladder-scroll]');
  const row = el && el.querySelector('.gt-row');
  if (!row) return null;
  const prices = [...el.querySelectorAll('.gt-row')].map((r) => Number(r.dataset.price));
  const rowHeight = row.getBoundingClientRect().height;
  const ascending = prices.length < 2 || prices[1] > prices[0];
  const index = ascending ? Math.round((0.4 - prices[0]) * 100) : Math.round((prices[0] - 0.4) * 100);
  el.scrollTop = Math.max(0, el.scrollTop + index * rowHeight - el.clientHeight / 2);
  return el.querySelector('.gt-row[data-price="0.4"]')?.textContent.includes('100') || null;
)JS";

class OrdersWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    peers_ = new Peers();
    peers_->lay_pair(kToken, kOpp, kCond,
                     {{"bids", {{{"price", "0.40"}, {"size", "100"}}}},
                      {"asks", {{{"price", "0.45"}, {"size", "100"}}}},
                      {"tick_size", "0.01"},
                      {"last_trade_price", "0.42"}});
    peers_->request(
        {{"op", "setApiKey"},
         {"address", kSigner},
         {"key",
          {{"apiKey", "orders-key"}, {"secret", "c2VjcmV0"}, {"passphrase", "orders-pass"}, {"address", kSigner}}}});
    program_ = new Program({}, false, peers_->program_environment());
    program_->wait_event("first-frame", "main");
    const std::string creds = json{
        {"key", "orders-key"},
        {"secret", "c2VjcmV0"},
        {"passphrase", "orders-pass"},
        {"funder", kFunder},
        {"signatureType", 2}}.dump();
    json armed =
        program_->eval("main",
                       "const shell = window.__velatrixShell;\n"
                       "localStorage.setItem('velatrix_ladder_layout', JSON.stringify({ groupTicks: false }));\n"
                       "return [await shell.invoke('arm_signing_key', { key: " +
                           json(kKey).dump() + ", remember: false }), await shell.invoke('arm_l2_creds', { creds: " +
                           json(creds).dump() + ", remember: false })];");
    ASSERT_EQ(armed, json::parse("[null, null]"));
    int x = 80;
    for (const char* label : kLadders) {
      // Polls a little apart, not at the same instant: two announcements that
      // cross between the web processes both read. The next window opens only
      // once the last one's book is live, so the time a page takes to load
      // cannot close the gap.
      if (x > 80) std::this_thread::sleep_for(600ms);
      json r = program_->invoke("main", "shell:window.create",
                                ladder_window_options(label, ladder_url(), "Velatrix — Ladder", 320, 500, x, 60));
      ASSERT_TRUE(r.is_null()) << r.dump();
      x += 360;
      program_->wait_event("first-frame", label);
      // The book is live: its best bid's size shows on its row (brought into view first).
      program_->wait_until(label, kBestBidShown, 30s);
    }
  }
  static void TearDownTestSuite() {
    delete program_;
    delete peers_;
  }

  // When each open-orders read reached the exchange, in ms.
  static std::vector<double> order_reads() {
    std::vector<double> at;
    for (const auto& r : peers_->exchange_requests("GET", "/data/orders")) at.push_back(r["at"].get<double>());
    return at;
  }

  static inline Peers* peers_ = nullptr;
  static inline Program* program_ = nullptr;
};

TEST_F(OrdersWindows, PollsWithinASecondMakeOneReadACycle) {
  // Each window's first lists are its own (one more whenever its book
  // reconnects); past the first poll cycle, the polls alone are left.
  std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs + 2'000));
  size_t settled = order_reads().size();
  std::vector<double> at = poll_until(
      order_reads, [&](const std::vector<double>& reads) { return reads.size() >= settled + 3; }, 60s, 250ms);
  ASSERT_GE(at.size(), settled + 3);
  // Two windows reading for themselves would read twice within the second.
  for (size_t i = settled + 1; i < at.size(); ++i) EXPECT_GT(at[i] - at[i - 1], kPollMs / 2) << "read " << i;
}

TEST_F(OrdersWindows, ShiftCInOneCentresBoth) {
  for (const char* label : kLadders) {
    json top = program_->eval(label,
                              "const el = document.querySelector('[data-ladder-scroll]'); el.scrollTop = 0; "
                              "return el.scrollTop;");
    EXPECT_EQ(top, 0) << label;
  }
  program_->type(kLadders[0], "[data-ladder-scroll]", "C");
  // The typing window centres itself; the other, showing the same book in
  // the same size, comes to the same row.
  auto until = std::chrono::steady_clock::now() + 20s;
  json first, second;
  do {
    std::this_thread::sleep_for(100ms);
    first = program_->eval(kLadders[0], kMiddle);
    second = program_->eval(kLadders[1], kMiddle);
  } while ((first.is_null() || first != second) && std::chrono::steady_clock::now() < until);
  EXPECT_FALSE(first.is_null());
  EXPECT_EQ(first, second);
}

// Each cancel button of the orders list whose whole box shows: true when the
// element under its centre is the button, not the list's scrollbar over it.
const char* kCancelButtonsHit = R"JS(
  const buttons = [...document.querySelectorAll('.gt-listrow[data-order] button')];
  const list = buttons[0]?.closest('.gt-panel-body');
  if (!list || list.scrollHeight <= list.clientHeight) return null;
  const box = list.getBoundingClientRect();
  return buttons
    .map((b) => [b, b.getBoundingClientRect()])
    .filter(([, r]) => r.top >= box.top && r.bottom <= box.bottom)
    .map(([b, r]) => b.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2)));
)JS";

// With more resting orders than the list shows, the list scrolls and its
// scrollbar sits at the rows' right-hand end, where their cancel buttons are:
// each button still takes its click, and the cancellation reaches the exchange.
TEST_F(OrdersWindows, CancelButtonsOfAListThatScrollsTakeTheirClicks) {
  const char* label = kLadders[0];
  auto calls = [](const char* method) { return peers_->exchange_requests(method, "/order").size(); };
  // Centred on the book, the two best bid rows inside the grid.
  program_->click(label, ".gt-colhdr [data-col=odd]");
  program_->wait_until(label, R"JS(
    const grid = document.querySelector('[data-ladder-scroll]').getBoundingClientRect();
    return ['0.4', '0.39'].every((p) => {
      const r = document.querySelector(`.gt-row[data-price="${p}"]`)?.getBoundingClientRect();
      return r && r.top >= grid.top && r.bottom <= grid.bottom;
    });
  )JS");
  for (int i = 0; i < 14; ++i) {
    size_t before = calls("POST");
    program_->click(label, std::string(".gt-row[data-price=\"") + (i % 2 ? "0.39" : "0.4") + "\"] [data-col=\"back\"]");
    ASSERT_GT(poll_until([&] { return calls("POST"); }, [&](size_t n) { return n > before; }, 15s, 50ms), before)
        << "order " << i;
  }
  json hits = program_->wait_until(label, kCancelButtonsHit, 30s);
  ASSERT_TRUE(hits.is_array()) << hits.dump();
  ASSERT_GE(hits.size(), 3u) << hits.dump();
  for (const auto& hit : hits) EXPECT_EQ(hit, true) << hits.dump();
  size_t before = calls("DELETE");
  program_->click(label, ".gt-listrow[data-order] button");
  EXPECT_GT(poll_until([&] { return calls("DELETE"); }, [&](size_t n) { return n > before; }, 15s, 50ms), before);
}

}  // namespace
}  // namespace velatrix::testing
