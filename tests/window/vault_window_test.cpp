// The key vault as the interface reaches it: the real program under a
// virtual display, with a real keyring (run-in-keyring.sh) behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "program.h"

namespace velatrix::testing {
namespace {

const std::string kKey = "0x4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318";

// Runs one command from the main window's page and settles it into
// {ok: reply} or {err: refusal}.
json invoke(Program& p, const std::string& name, const json& args = json::object()) {
  return p.eval("main", "const shell = window.__velatrixShell;\ntry { return { ok: await shell.invoke('" + name +
                            "', " + args.dump() + ") }; } catch (e) { return { err: e }; }");
}

std::unique_ptr<Program> start() {
  auto p = std::make_unique<Program>();
  p->wait_event("first-frame", "main");
  return p;
}

const json kNull = json{{"ok", nullptr}};
const json kFalse = json{{"ok", false}};
const json kTrue = json{{"ok", true}};

TEST(VaultWindow, ArmGetAndClearInMemory) {
  auto p = start();
  EXPECT_EQ(invoke(*p, "has_signing_key"), kFalse);
  EXPECT_EQ(invoke(*p, "get_signing_key"), kNull);

  EXPECT_EQ(invoke(*p, "arm_signing_key", {{"key", kKey}, {"remember", false}}), kNull);
  EXPECT_EQ(invoke(*p, "has_signing_key"), kTrue);
  EXPECT_EQ(invoke(*p, "get_signing_key"), (json{{"ok", kKey}}));
  EXPECT_EQ(invoke(*p, "has_persisted_signing_key"), kFalse);

  EXPECT_EQ(invoke(*p, "clear_signing_key"), kNull);
  EXPECT_EQ(invoke(*p, "has_signing_key"), kFalse);
  EXPECT_EQ(invoke(*p, "get_signing_key"), kNull);
}

TEST(VaultWindow, RememberedKeyAndCredentialsAreBackAfterARestart) {
  const std::string creds = R"({"key":"k","secret":"s","passphrase":"p"})";
  {
    auto p = start();
    EXPECT_EQ(invoke(*p, "arm_signing_key", {{"key", kKey}, {"remember", true}}), kNull);
    EXPECT_EQ(invoke(*p, "arm_l2_creds", {{"creds", creds}, {"remember", true}}), kNull);
    EXPECT_EQ(invoke(*p, "has_persisted_signing_key"), kTrue);
  }
  {
    auto p = start();
    EXPECT_EQ(invoke(*p, "get_signing_key"), (json{{"ok", kKey}}));
    EXPECT_EQ(invoke(*p, "has_persisted_signing_key"), kTrue);
    EXPECT_EQ(invoke(*p, "get_l2_creds"), (json{{"ok", creds}}));
    EXPECT_EQ(invoke(*p, "clear_signing_key"), kNull);
  }
  auto p = start();
  EXPECT_EQ(invoke(*p, "has_signing_key"), kFalse);
  EXPECT_EQ(invoke(*p, "has_l2_creds"), kFalse);
  EXPECT_EQ(invoke(*p, "has_persisted_signing_key"), kFalse);
}

// After a restart the vault holds what the trader was told before it.
TEST(VaultWindow, ARefusedOrFailedRememberIsWhatARestartShows) {
  const std::string too_long(1300, 'b');  // beyond what the store takes
  {
    auto p = start();
    ASSERT_EQ(invoke(*p, "arm_signing_key", {{"key", kKey}, {"remember", true}}), kNull);
    // A key holding NUL could not be read back: refused, nothing changes.
    json nul =
        p->eval("main",
                "const shell = window.__velatrixShell;\ntry { return { ok: await shell.invoke("
                "'arm_signing_key', { key: 'ab\\u0000cd', remember: true }) }; } catch (e) { return { err: e }; }");
    EXPECT_EQ(nul, (json{{"err", "a secret containing a NUL character cannot be remembered"}}));
    EXPECT_EQ(invoke(*p, "get_signing_key"), (json{{"ok", kKey}}));
    EXPECT_EQ(invoke(*p, "has_persisted_signing_key"), kTrue);
  }
  {
    auto p = start();
    EXPECT_EQ(invoke(*p, "get_signing_key"), (json{{"ok", kKey}}));
    // Storing this one fails: it is armed, not remembered, and the older
    // remembered key must not come back in its place.
    json failed = invoke(*p, "arm_signing_key", {{"key", too_long}, {"remember", true}});
    EXPECT_TRUE(failed["ok"].is_string()) << failed;
    EXPECT_EQ(invoke(*p, "has_persisted_signing_key"), kFalse);
  }
  auto p = start();
  EXPECT_EQ(invoke(*p, "has_signing_key"), kFalse);
  EXPECT_EQ(invoke(*p, "has_persisted_signing_key"), kFalse);
}

// Clicks the first element matching `selector` whose text is `text`.
json click(Program& p, const std::string& selector, const std::string& text) {
  return p.eval("main", "const el = [...document.querySelectorAll('" + selector +
                            "')].find((e) => e.textContent.trim() === " + json(text).dump() +
                            ");\nif (!el) return false;\nel.click();\nreturn true;");
}

// Arming without remembering while the keyring cannot be reached leaves the
// older remembered key in place: the arm answers the store's text, the
// settings page shows it, and the next start brings back that older key.
TEST(VaultWindow, AnOlderKeyThatCouldNotBeForgottenIsNamedAndComesBackAfterARestart) {
  const std::string other = "0x" + std::string(64, 'b');
  const std::string unreachable = "Couldn't access platform secure storage: ";
  {
    auto p = start();
    ASSERT_EQ(invoke(*p, "arm_signing_key", {{"key", kKey}, {"remember", true}}), kNull);
  }
  const char* bare = std::getenv("VELATRIX_BARE_BUS_ADDRESS");  // NOLINT(concurrency-mt-unsafe): no thread writes it
  ASSERT_NE(bare, nullptr) << "run through run-in-keyring.sh";
  {
    Program p({}, false, {{"DBUS_SESSION_BUS_ADDRESS", bare}});
    p.wait_event("first-frame", "main");
    p.wait_until("main", "return !!document.querySelector('[data-testid=login-form]');");
    // The trader's own road: the key typed, "remember" left off, the terms ticked.
    p.type("main", "#settings-key", other);
    // Keys arrive after the driver answers: all of them before the focus moves.
    p.wait_until("main", "return document.getElementById('settings-key').value.length === " +
                             std::to_string(other.size()) + ";");
    EXPECT_EQ(p.eval("main", "return document.querySelector('[data-testid=login-form] input[type=checkbox]').checked;"),
              false);
    EXPECT_EQ(click(p, "label", "Li e aceito os"), true);
    p.wait_until("main",
                 "return [...document.querySelectorAll('button')].some((b) => "
                 "b.textContent.trim() === 'Conectar' && !b.disabled);");
    EXPECT_EQ(click(p, "button", "Conectar"), true);
    // The notification of a store that did not do as asked, with the store's own words.
    EXPECT_NO_THROW(p.wait_until("main",
                                 "const t = document.body.innerText; return t.includes('A chave não ficou guardada "
                                 "neste PC') && t.includes(" +
                                     json("(" + unreachable).dump() + ");",
                                 std::chrono::seconds(30)))
        << p.eval("main", "return document.body.innerText;");
    EXPECT_EQ(invoke(p, "get_signing_key"), (json{{"ok", other}}));
    EXPECT_EQ(invoke(p, "has_persisted_signing_key"), kFalse);

    json key = invoke(p, "arm_signing_key", {{"key", other}, {"remember", false}});
    EXPECT_EQ(key["ok"].get<std::string>().rfind(unreachable, 0), 0U) << key;
    json creds =
        invoke(p, "arm_l2_creds", {{"creds", R"({"key":"k","secret":"s","passphrase":"p"})"}, {"remember", false}});
    EXPECT_EQ(creds["ok"].get<std::string>().rfind(unreachable, 0), 0U) << creds;
  }
  // What the trader was told: the older key is still stored, and comes back.
  auto p = start();
  EXPECT_EQ(invoke(*p, "get_signing_key"), (json{{"ok", kKey}}));
  EXPECT_EQ(invoke(*p, "has_persisted_signing_key"), kTrue);
  EXPECT_EQ(invoke(*p, "clear_signing_key"), kNull);
}

}  // namespace
}  // namespace velatrix::testing
