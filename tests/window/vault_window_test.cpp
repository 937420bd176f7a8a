// The key vault as the interface reaches it: the real program under a
// virtual display, with a real keyring (run-in-keyring.sh) behind it.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velatrix::testing
