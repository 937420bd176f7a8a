// The settings page in the real program, with a keyring of its own behind it
// (run-in-keyring.sh) and one data directory over three starts: a remembered
// wallet and accepted terms land "/" on "/markets" and open the settings on
// the appearance tab; forgetting the wallet there sends the next start back to
// the login form.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "program.h"

namespace velatrix::testing {
namespace {

const std::string kKey = "0x4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318";
const std::string kFunder = "0x1111111111111111111111111111111111111111";

// Polls a script until it returns true; returns whether it did in time.
bool wait_until(Program& p, const std::string& script, int seconds = 30) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (p.eval("main", script) == true) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

bool wait_for_path(Program& p, const std::string& path) {
  return wait_until(p, "return location.pathname === '" + path + "';");
}

// A picture of the virtual display, when the run asks for them (VELATRIX_WINDOW_SHOTS names a folder).
void shot(Program& p, const std::string& name) {
  const char* dir = std::getenv("VELATRIX_WINDOW_SHOTS");
  if (!dir || !*dir) return;
  // A page that has not changed since it loaded may not have reached the display yet: change it once.
  p.eval("main",
         "const s = document.documentElement.style; s.outline = '1px solid transparent';\n"
         "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));\n"
         "s.outline = ''; return null;");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::string cmd = "scrot -o '" + (std::filesystem::path(dir) / (name + ".png")).string() + "'";
  if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "scrot failed for " << name;
}

// Clicks the first element matching `selector` whose text is `text`.
json click(Program& p, const std::string& selector, const std::string& text) {
  return p.eval("main", "const el = [...document.querySelectorAll('" + selector +
                            "')].find((e) => e.textContent.trim() === " + json(text).dump() +
                            ");\nif (!el) return false;\nel.click();\nreturn true;");
}

const char* kSelectedTab =
    "const t = document.querySelector('[role=tab][aria-selected=true]'); return t ? t.textContent : null;";

TEST(SettingsWindow, RememberedWalletAcrossStartsThenForgotten) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / "velatrix-settings-window";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);

  {
    Program p(home);
    p.wait_event("first-frame", "main");
    ASSERT_TRUE(wait_for_path(p, "/settings"));
    ASSERT_TRUE(wait_until(p, "return !!document.querySelector('[data-testid=login-form]');"));
    shot(p, "settings-window-login");
    const std::string creds =
        json{{"key", "k-12345678"}, {"secret", "s"}, {"passphrase", "p"}, {"funder", kFunder}, {"signatureType", 1}}
            .dump();
    json r =
        p.eval("main", "const shell = window.__velatrixShell;\nreturn [await shell.invoke('arm_signing_key', { key: " +
                           json(kKey).dump() + ", remember: true }), await shell.invoke('arm_l2_creds', { creds: " +
                           json(creds).dump() + ", remember: true })];");
    EXPECT_EQ(r, json::parse("[null, null]"));
    // The terms accepted by ticking the box, as the trader does.
    EXPECT_EQ(click(p, "label", "Li e aceito os"), true);
    ASSERT_TRUE(
        wait_until(p, "return (JSON.parse(localStorage.getItem('velatrix_terms') || '{}').acceptedAt || 0) > 0;"));
    // Local storage reaches the disk on WebKit's own schedule; give it time before the program is stopped.
    std::this_thread::sleep_for(std::chrono::seconds(3));
  }
  {
    Program p(home);
    p.wait_event("first-frame", "main");
    ASSERT_TRUE(wait_for_path(p, "/markets"));
    p.eval("main",
           "history.pushState(null, '', '/settings'); dispatchEvent(new PopStateEvent('popstate')); return null;");
    ASSERT_TRUE(wait_until(p, "return !!document.querySelector('[data-testid=settings-tabs]');"));
    EXPECT_EQ(p.eval("main", kSelectedTab), "Aparência");
    for (const auto& [tab, name] : {std::pair{"Aparência", "appearance"},
                                    {"Ladder", "ladder"},
                                    {"Conexão", "connection"},
                                    {"Carteira", "wallet"}}) {
      EXPECT_EQ(click(p, "[role=tab]", tab), true) << tab;
      EXPECT_TRUE(
          wait_until(p, std::string("return !!document.querySelector('[role=tabpanel][data-tab=") + name + "]');"))
          << tab;
      shot(p, std::string("settings-window-tab-") + name);
    }
    ASSERT_TRUE(wait_until(p, "return !!document.querySelector('[data-testid=ready-view]');"));
    EXPECT_EQ(click(p, "button", "Esquecer"), true);
    ASSERT_TRUE(wait_until(p, "return !!document.querySelector('[data-testid=login-form]');"));
    EXPECT_EQ(p.invoke("main", "has_persisted_signing_key"), false);
    std::this_thread::sleep_for(std::chrono::seconds(3));
  }
  {
    Program p(home);
    p.wait_event("first-frame", "main");
    ASSERT_TRUE(wait_for_path(p, "/settings"));
    EXPECT_TRUE(wait_until(p, "return !!document.querySelector('[data-testid=login-form]');"));
    EXPECT_EQ(p.eval("main", "return JSON.parse(localStorage.getItem('velatrix_terms') || '{}').acceptedAt || 0;"), 0);
  }
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace velatrix::testing
