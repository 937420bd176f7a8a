// The ladder settings dialog in the real program: the shortcut opens it in a
// ladder window, a key captured there is stored and obeyed by a second ladder
// window, and a press on the dark overlay closes it; and the head's menus on
// the catalogue peer's event. Real key presses and clicks come from the
// window system through the test driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "peers.h"
#include "program.h"

namespace velatrix::testing {
namespace {

const char* kA = "ladder-set-0-aaa";
const char* kB = "ladder-set-0-bbb";
const char* kMenus = "ladder-set-0-ccc";

// One game with a winner market and two lines of totals.
const char* kEvent = R"({"id": 7, "slug": "alfa-beta", "title": "Alfa x Beta", "gameId": "G7", "markets": [
  {"id": "m1", "question": "Quem vence?", "outcomes": "[\"Alfa\",\"Beta\"]", "outcomePrices": "[\"0.42\",\"0.58\"]",
   "clobTokenIds": "[\"71\",\"72\"]", "sportsMarketType": "moneyline"},
  {"id": "m2", "question": "Total 2.5", "outcomes": "[\"Over\",\"Under\"]", "outcomePrices": "[\"0.55\",\"0.45\"]",
   "clobTokenIds": "[\"73\",\"74\"]", "sportsMarketType": "totals", "line": 2.5},
  {"id": "m3", "question": "Total 3.5", "outcomes": "[\"Over\",\"Under\"]", "outcomePrices": "[\"0.3\",\"0.7\"]",
   "clobTokenIds": "[\"75\",\"76\"]", "sportsMarketType": "totals", "line": 3.5}]})";

class LadderSettingsWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    peers_ = new Peers();
    program_ = new Program({}, false, peers_->program_environment());
    program_->wait_event("first-frame", "main");
    for (const char* label : {kA, kB}) open_ladder(label);
  }
  static void TearDownTestSuite() {
    delete program_;
    program_ = nullptr;
    delete peers_;
    peers_ = nullptr;
  }

  static void open_ladder(const std::string& label, const std::string& query = "token=1&title=Alfa%20x%20Beta") {
    json r =
        program_->invoke("main", "shell:window.create",
                         {{"label", label}, {"url", "/ladder?popup=true&" + query}, {"width", 340}, {"height", 700}});
    ASSERT_TRUE(r.is_null()) << r.dump();
    program_->wait_event("first-frame", label);
    program_->wait_until(label, "return !!document.querySelector('.gt-row');");
  }

  static json dialog_open(const std::string& label) {
    return program_->eval(label, "return !!document.querySelector('[role=dialog]');");
  }

  // A picture of the window's view, when the run asks for them (VELATRIX_WINDOW_SHOTS names a folder).
  static void shot(const std::string& label, const std::string& name) {
    const char* dir = std::getenv("VELATRIX_WINDOW_SHOTS");
    if (!dir || !*dir) return;
    program_->snapshot(label, std::filesystem::path(dir) / (name + ".png"));
  }

  static inline Peers* peers_ = nullptr;
  static inline Program* program_ = nullptr;
};

TEST_F(LadderSettingsWindow, CommaOpensTheDialogACapturedKeyReachesTheOtherWindowTheOverlayCloses) {
  // The keys go to the page itself, not to a field.
  program_->type(kA, "body", ",");
  program_->wait_until(kA, "return !!document.querySelector('[role=dialog]');");
  shot(kA, "ladder-settings-dialog-grid");

  program_->click(kA, "[role=dialog] [data-tab=keys]");
  program_->wait_until(kA, "return !!document.querySelector('[data-tab-body=keys]');");
  program_->click(kA, "[data-action=openSettings] [data-key-button]");
  program_->wait_until(kA, "return document.querySelector('[data-action=openSettings] [data-capturing]') !== null;");
  program_->type(kA, "body", "k");
  // The settings key as a window's storage holds it, once it is K.
  const char* stored_k =
      "const s = JSON.parse(localStorage.getItem('velatrix_ladder_shortcuts') ?? '{}');"
      "return s.keys?.openSettings === 'K' ? s.keys.openSettings : null;";
  json stored = program_->wait_until(kA, stored_k);
  EXPECT_EQ(stored, "K");
  EXPECT_EQ(
      program_->eval(kA, "return document.querySelector('[data-action=openSettings] [data-key-button]').textContent;"),
      "K");
  shot(kA, "ladder-settings-dialog-keys");

  // The second window follows as soon as the change reaches it: "," no longer
  // opens its dialog, "k" does.
  program_->wait_until(kB, stored_k);
  program_->type(kB, "body", ",");
  EXPECT_EQ(dialog_open(kB), false);
  program_->type(kB, "body", "k");
  program_->wait_until(kB, "return !!document.querySelector('[role=dialog]');");

  // A press on the overlay outside the card closes the dialog; one inside keeps it.
  program_->click(kA, "[data-settings-card] h2");
  EXPECT_EQ(dialog_open(kA), true);
  program_->eval(kA, R"JS(
    const spot = document.createElement('div');
    spot.id = 'overlay-spot';
    Object.assign(spot.style, { position: 'fixed', left: '3px', bottom: '3px', width: '2px', height: '2px', pointerEvents: 'none' });
    document.body.append(spot);
    return true;
  )JS");
  program_->click(kA, "#overlay-spot");
  program_->wait_until(kA, "return !document.querySelector('[role=dialog]');");
  shot(kA, "ladder-settings-closed");
}

TEST_F(LadderSettingsWindow, HeadMenusListTheCataloguePeersEvent) {
  peers_->request({{"op", "setEvents"}, {"events", json::array({json::parse(kEvent)})}});
  open_ladder(kMenus, "token=73&opp=74&ev=7&title=Alfa%20x%20Beta%20%E2%80%94%20Total%202.5%20%C2%B7%20Over");

  // The line arrows lead to the other line of the totals.
  json up = program_->wait_until(kMenus, "return document.querySelector('.gt-seta[data-dir=up]')?.title ?? null;");
  EXPECT_EQ(up, "Linha maior: Total 3.5 · Over");

  program_->click(kMenus, "button.gt-selhdr-name");
  json labels = program_->wait_until(kMenus,
                                     "const l = [...document.querySelectorAll('.gt-vmenu .gt-vmenu-label')]"
                                     ".map((e) => e.textContent); return l.length ? l : null;");
  EXPECT_EQ(labels, json::parse(R"(["Over", "Under"])"));
  shot(kMenus, "ladder-selection-menu");
  // Presses outside the menus land on an empty spot of the orders panel.
  program_->eval(kMenus, R"JS(
    const spot = document.createElement('div');
    spot.id = 'quiet-spot';
    Object.assign(spot.style, { position: 'fixed', left: '20px', bottom: '60px', width: '2px', height: '2px', pointerEvents: 'none' });
    document.body.append(spot);
    return true;
  )JS");
  program_->click(kMenus, "#quiet-spot");
  program_->wait_until(kMenus, "return !document.querySelector('.gt-vmenu');");

  program_->click(kMenus, ".gt-sbtn");
  program_->wait_until(kMenus, "return document.querySelectorAll('.gt-vmenu-item').length === 3;");
  shot(kMenus, "ladder-value-mode-menu");
  program_->click(kMenus, "#quiet-spot");
  program_->wait_until(kMenus, "return !document.querySelector('.gt-vmenu');");

  // A right click on the title bar opens the market menu: the driver clicks
  // with the first button, so the page is handed the context-menu event.
  json handled = program_->eval(kMenus,
                                "return document.querySelector('.gt-titlebar').dispatchEvent("
                                "new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));");
  EXPECT_EQ(handled, false) << "the page suppresses the system menu";
  json groups = program_->wait_until(kMenus,
                                     "const g = [...document.querySelectorAll('.gt-menu-group')]"
                                     ".map((e) => e.textContent); return g.length ? g : null;");
  EXPECT_EQ(groups, json::parse(R"JSON(["Vencedor / Match Odds", "Totais (Over/Under)"])JSON"));
  shot(kMenus, "ladder-market-menu");

  // A click on another market switches this window to it.
  program_->click(kMenus, ".gt-menu-item:not([data-current])");
  json token = program_->wait_until(
      kMenus, "const t = new URLSearchParams(location.search).get('token'); return t !== '73' ? t : null;");
  EXPECT_EQ(token, "71");
}

}  // namespace
}  // namespace velatrix::testing
