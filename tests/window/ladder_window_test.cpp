// Ladder windows in the real program under a window manager: the options the
// interface creates them with, resizing by their edge zones, window states,
// the move that needs a held button, and geometry under a scale factor.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "program.h"
#include "window_manager.h"

namespace velatrix::testing {
namespace {

using namespace std::chrono_literals;

const char* kInvoke = "const shell = window.__velatrixShell;\n";
const char* kLadder = "ladder-test-1";

// The window the interface opens for a ladder (its creation options).
json ladder_options(const std::string& label, int width, int height) {
  return ladder_window_options(label, "/", "Velatrix — Ladder", width, height, 200, 150);
}

class LadderWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wm_ = new WindowManager();
    program_ = new Program();
    program_->wait_event("first-frame", "main");
    json r = program_->invoke("main", "shell:window.create", ladder_options(kLadder, 320, 400));
    ASSERT_TRUE(r.is_null()) << r.dump();
    program_->wait_event("first-frame", kLadder);
    // Mapped and placed by the window manager.
    program_->wait_until(kLadder, "return document.visibilityState === 'visible' || null;");
  }
  static void TearDownTestSuite() {
    delete program_;
    delete wm_;
  }

  static json geometry() { return program_->geometry(kLadder); }

  // Waits until the geometry satisfies `holds`; returns the last one read.
  template <typename F>
  static json wait_geometry(F holds, std::chrono::milliseconds bound = 5s) {
    return poll_until(geometry, holds, bound);
  }

  static inline WindowManager* wm_ = nullptr;
  static inline Program* program_ = nullptr;
};

TEST_F(LadderWindow, OpensUndecoratedWithItsMinimumSize) {
  json g = geometry();
  EXPECT_EQ(g["decorated"], false);
  EXPECT_EQ(g["min_width"], 150);
  EXPECT_EQ(g["min_height"], 40);
  // What the window manager was told.
  std::string hints = window_property(g["xid"].get<unsigned long>(), "WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("minimum size: 150 by 40"), std::string::npos) << hints;
}

TEST_F(LadderWindow, EdgeDragThroughThePointerResizesIt) {
  json g = wait_geometry([](const json& g) { return g["x"].get<int>() > 0; });
  int x = g["x"], y = g["y"], w = g["width"], h = g["height"];
  std::string edge_x = std::to_string(x + w - 2), mid_y = std::to_string(y + h / 2);
  pointer({"mousemove", edge_x, mid_y});
  pointer({"mousedown", "1"});
  std::this_thread::sleep_for(100ms);
  pointer({"mousemove", std::to_string(x + w + 40), mid_y});
  pointer({"mousemove", std::to_string(x + w + 80), mid_y});
  std::this_thread::sleep_for(100ms);
  pointer({"mouseup", "1"});
  json after = wait_geometry([&](const json& a) { return a["width"].get<int>() >= w + 60; });
  EXPECT_GE(after["width"].get<int>(), w + 60) << after.dump();
  EXPECT_EQ(after["height"], h);
}

TEST_F(LadderWindow, KeepAboveShowsInTheWindowManagersState) {
  unsigned long xid = geometry()["xid"];
  program_->invoke(kLadder, "shell:window.set_always_on_top", {{"onTop", true}});
  std::string state =
      poll_until([&] { return window_property(xid, "_NET_WM_STATE"); },
                 [](const std::string& st) { return st.find("_NET_WM_STATE_ABOVE") != std::string::npos; }, 5s);
  EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
  program_->invoke(kLadder, "shell:window.set_always_on_top", {{"onTop", false}});
}

TEST_F(LadderWindow, MoveAskedAfterTheReleaseMovesNothingOneWhileHeldMoves) {
  json g = wait_geometry([](const json& g) { return g["x"].get<int>() > 0; });
  int x = g["x"], y = g["y"];
  std::string cx = std::to_string(x + 100), cy = std::to_string(y + 100);

  // No button held: the page's late request does nothing, so the pointer
  // moves alone.
  pointer({"mousemove", cx, cy});
  program_->invoke(kLadder, "shell:window.start_dragging", json::object());
  pointer({"mousemove", std::to_string(x + 220), std::to_string(y + 180)});
  std::this_thread::sleep_for(400ms);
  json still = geometry();
  EXPECT_EQ(still["x"], x);
  EXPECT_EQ(still["y"], y);
  pointer({"click", "1"});  // would end a drag the window manager had started

  // Held: the page asks on its mouse-down, as the frame does, and the window follows.
  program_->eval(kLadder,
                 std::string(kInvoke) +
                     "window.__drag = (e) => { if (e.buttons === 1) shell.invoke('shell:window.start_dragging'); };"
                     "document.addEventListener('mousedown', window.__drag); return true;");
  pointer({"mousemove", cx, cy});
  pointer({"mousedown", "1"});
  std::this_thread::sleep_for(300ms);
  pointer({"mousemove", std::to_string(x + 160), std::to_string(y + 130)});
  pointer({"mousemove", std::to_string(x + 200), std::to_string(y + 160)});
  std::this_thread::sleep_for(200ms);
  pointer({"mouseup", "1"});
  json moved = wait_geometry([&](const json& m) { return m["x"].get<int>() >= x + 60; });
  program_->eval(kLadder, "document.removeEventListener('mousedown', window.__drag); return true;");
  EXPECT_GE(moved["x"].get<int>(), x + 60) << moved.dump();
  EXPECT_GE(moved["y"].get<int>(), y + 40) << moved.dump();
}

// A program of its own with GDK_SCALE=2: answers come in physical pixels.
TEST(ScaledLadderWindow, GeometryAnswersAreTwiceTheLogicalSize) {
  WindowManager wm;
  Program program({}, false, {{"GDK_SCALE", "2"}});
  program.wait_event("first-frame", "main");
  ASSERT_TRUE(program.invoke("main", "shell:window.create", ladder_options("ladder-scaled-1", 300, 200)).is_null());
  program.wait_event("first-frame", "ladder-scaled-1");
  EXPECT_EQ(program.invoke("ladder-scaled-1", "shell:window.scale_factor", json::object()), 2);
  json inner = program.invoke("ladder-scaled-1", "shell:window.inner_size", json::object());
  EXPECT_EQ(inner, json::parse(R"({"width":600,"height":400})"));
  json outer = program.invoke("ladder-scaled-1", "shell:window.outer_size", json::object());
  EXPECT_EQ(outer["width"].get<int>() % 2, 0);
  EXPECT_GE(outer["width"].get<int>(), 600);
  json g = program.geometry("ladder-scaled-1");
  EXPECT_EQ(g["width"], 300) << "the window's own size stays logical";
  // The bound is on the surface, in device pixels: half as many logical ones.
  json big = program.eval("ladder-scaled-1", std::string(kInvoke) +
                                                 "try { await shell.invoke('shell:window.set_size', { width: 2049, "
                                                 "height: 200 }); return 'accepted'; } catch (e) { return e; }");
  EXPECT_EQ(big,
            "invalid args `width` for command `shell:window.set_size`: expected a number from -2048 to 2048, got 2049");
}

}  // namespace
}  // namespace velatrix::testing
