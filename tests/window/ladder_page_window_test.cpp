// The ladder page in a real window opened at the address the interface gives
// a ladder, against the loopback peers and under a window manager: the window
// takes the ladder's title, a hidden column lowers its minimum width, and a
// pin stored before it opened keeps it above the others.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "peers.h"
#include "program.h"
#include "window_manager.h"

namespace velatrix::testing {
namespace {

using namespace std::chrono_literals;

const char* kLabel = "ladder-page-0-abc";
const char* kTitle = "Chove amanhã? — Sim";

class LadderPageWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wm_ = new WindowManager();
    peers_ = new Peers();
    program_ = new Program({}, false, peers_->program_environment());
    program_->wait_event("first-frame", "main");
    // The pin is a setting every ladder window shares; it is stored before this one opens.
    program_->eval("main",
                   "localStorage.setItem('velatrix_ladder_session', JSON.stringify({ pinned: true })); return null;");
    const std::string url = "/ladder?token=55555555555555555551&popup=true&title=" + encode(kTitle);
    json r = program_->invoke("main", "shell:window.create",
                              ladder_window_options(kLabel, url, "Velatrix", 320, 500, 200, 150));
    ASSERT_TRUE(r.is_null()) << r.dump();
    program_->wait_event("first-frame", kLabel);
    program_->wait_until(kLabel, "return !!document.querySelector('[data-ladder-scroll]') || null;");
  }
  static void TearDownTestSuite() {
    delete program_;
    delete peers_;
    delete wm_;
  }

  static std::string encode(const std::string& text) {
    return program_->eval("main", "return encodeURIComponent(" + json(text).dump() + ");").get<std::string>();
  }

  // Waits until the window's geometry satisfies `holds`; returns the last one read.
  template <typename F>
  static json wait_geometry(F holds, std::chrono::milliseconds bound = 10s) {
    return poll_until([] { return program_->geometry(kLabel); }, holds, bound);
  }

  static inline WindowManager* wm_ = nullptr;
  static inline Peers* peers_ = nullptr;
  static inline Program* program_ = nullptr;
};

TEST_F(LadderPageWindow, TakesTheTitleItsAddressGives) {
  json g = wait_geometry([](const json& x) { return x["title"] == kTitle; });
  EXPECT_EQ(g["title"], kTitle);
}

TEST_F(LadderPageWindow, AStoredPinKeepsItAbove) {
  unsigned long xid = program_->geometry(kLabel)["xid"];
  std::string state =
      poll_until([&] { return window_property(xid, "_NET_WM_STATE"); },
                 [](const std::string& st) { return st.find("_NET_WM_STATE_ABOVE") != std::string::npos; }, 10s);
  EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
}

TEST_F(LadderPageWindow, HidingAColumnLowersItsMinimumWidth) {
  // The columns' widths give the minimum; wait until the page has set it.
  json before = wait_geometry([](const json& x) { return x["min_width"].get<int>() > 150; });
  int full = before["min_width"];
  ASSERT_GT(full, 150) << before.dump();
  // Another window changes the shared layout, as the settings page does.
  program_->eval("main",
                 "const l = JSON.parse(localStorage.getItem('velatrix_ladder_layout') ?? '{}');\n"
                 "localStorage.setItem('velatrix_ladder_layout', JSON.stringify({ ...l, hidden: ['vol', 'trend'] }));\n"
                 "return null;");
  json after = wait_geometry([full](const json& x) { return x["min_width"].get<int>() < full; });
  EXPECT_LT(after["min_width"].get<int>(), full) << after.dump();
  EXPECT_GE(after["min_width"].get<int>(), 150);
  std::string hints = window_property(after["xid"].get<unsigned long>(), "WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("minimum size: " + std::to_string(after["min_width"].get<int>()) + " by 40"), std::string::npos)
      << hints;
}

}  // namespace
}  // namespace velatrix::testing
