// The vault against the real Secret Service started by run-in-keyring.sh.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "lib/vault.h"
#include "secret/libsecret/libsecret_store.h"

namespace {

using velatrix::Vault;
using velatrix::secret::ErrorKind;

const std::string kKey = "0x4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318";
const std::string kCreds = R"({"key":"k-1","secret":"c2VjcmV0","passphrase":"pp"})";

// Output of a command and its key=value lines.
struct Output {
  std::string out;
  std::map<std::string, std::string> fields;
};

// Captures standard output only and drops the exit status, so callers add `2>&1` to see errors and
// `&& echo word` to see success. If the pipe cannot be opened, the result is empty and the
// caller's expectations fail.
Output run(const std::string& command) {
  Output r;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return r;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) r.out.append(buf, n);
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first '=', so "reply=a=b" gives the field "reply" with the value "a=b". Lines
    // without '=' stay in `out` only, and a repeated name keeps its last value.
    if (auto eq = line.find('='); eq != std::string::npos) r.fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return r;
}

// VAULT_PROBE is a string literal set by the build and joined to its neighbours at compile time.
// `env` stands before the program, so it can be shell assignments or a whole `env` command.
Output probe(const std::string& args, const std::string& env = "") { return run(env + " '" VAULT_PROBE "' " + args); }

std::unique_ptr<Vault> fresh_vault() {
  return std::make_unique<Vault>(velatrix::secret::make_libsecret_store(std::string(velatrix::kVaultService)));
}

class KeyringTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so stored entries do not leak into the next test.
  // It needs a vault of its own because the test's vault is local to the test body.
  void TearDown() override { velatrix::clear_signing_key(*fresh_vault()); }
};

TEST_F(KeyringTest, RememberedKeyIsArmedAgainInTheNextProcess) {
  auto vault = fresh_vault();
  ASSERT_EQ(velatrix::arm_signing_key(*vault, kKey, true), std::nullopt);
  ASSERT_EQ(velatrix::arm_l2_creds(*vault, kCreds, true), std::nullopt);
  EXPECT_TRUE(velatrix::has_persisted_signing_key(*vault));

  // The probe is another process and arms nothing itself on "load", so a matching key can only
  // have come from the store.
  Output next = probe("load " + kKey);
  EXPECT_EQ(next.fields["has_signing_key"], "1") << next.out;
  EXPECT_EQ(next.fields["key_matches"], "1");
  EXPECT_EQ(next.fields["persisted"], "1");
  EXPECT_EQ(next.fields["has_l2_creds"], "1");
}

TEST_F(KeyringTest, EntriesKeepTheirServiceUserAndText) {
  auto vault = fresh_vault();
  ASSERT_EQ(velatrix::arm_signing_key(*vault, kKey, true), std::nullopt);
  // Replacing keeps one item per entry.
  ASSERT_EQ(velatrix::arm_signing_key(*vault, kKey, true), std::nullopt);

  // secret-tool reads the entry independently of the vault's own code. The comparison is exact, so
  // even an added newline would fail it.
  Output lookup = run("secret-tool lookup service pro.velatrix.app username signing-key");
  EXPECT_EQ(lookup.out, kKey);
  Output search = run("secret-tool search --all service pro.velatrix.app username signing-key 2>&1");
  EXPECT_NE(search.out.find("label = signing-key.pro.velatrix.app"), std::string::npos) << search.out;
  // Counts items by the "[/" that opens each item's path, looking for a second one just past the
  // first. With no item at all, npos + 1 wraps to 0 and nothing is found either; the label check
  // above is what proves there is one.
  EXPECT_EQ(search.out.find("[/", search.out.find("[/") + 1), std::string::npos) << "more than one item";
}

TEST_F(KeyringTest, ArmWithoutRememberForgetsTheEntry) {
  auto vault = fresh_vault();
  ASSERT_EQ(velatrix::arm_signing_key(*vault, kKey, true), std::nullopt);
  // The entry was stored a line earlier, so arming without remember has to delete it, not merely
  // skip the write. The probe then confirms this from outside the process.
  EXPECT_EQ(velatrix::arm_signing_key(*vault, kKey, false), std::nullopt);
  EXPECT_FALSE(velatrix::has_persisted_signing_key(*vault));
  EXPECT_EQ(probe("load " + kKey).fields["has_signing_key"], "0");
}

TEST_F(KeyringTest, ClearRemovesBothEntries) {
  auto vault = fresh_vault();
  ASSERT_EQ(velatrix::arm_signing_key(*vault, kKey, true), std::nullopt);
  ASSERT_EQ(velatrix::arm_l2_creds(*vault, kCreds, true), std::nullopt);

  EXPECT_EQ(velatrix::clear_signing_key(*vault), std::nullopt);
  // Reads through the store instead of the vault's flags, because the error text tells a missing
  // entry from a store that cannot be reached.
  for (auto name : {velatrix::kSigningKeyEntry, velatrix::kL2CredsEntry}) {
    auto entry = vault->store().open(velatrix::kVaultService, name);
    ASSERT_TRUE(entry.ok());
    auto read = entry.value()->get_password();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().text, "No matching entry found in secure storage");
  }
  Output next = probe("load " + kKey);
  EXPECT_EQ(next.fields["has_signing_key"], "0") << next.out;
  EXPECT_EQ(next.fields["has_l2_creds"], "0");
  // Nothing left to delete is no failure.
  EXPECT_EQ(velatrix::clear_signing_key(*vault), std::nullopt);
}

TEST_F(KeyringTest, SecretThatIsNotUtf8IsNotLoaded) {
  // The doubled backslashes leave the octal escapes to the shell's printf, which emits the bytes
  // FF FE; neither can occur in UTF-8. The echoed word shows that secret-tool succeeded.
  ASSERT_EQ(run("printf '\\377\\376' | secret-tool store --label=x xdg:schema pro.velatrix.app"
                " service pro.velatrix.app username signing-key"
                " && echo stored")
                .out,
            "stored\n");
  auto vault = fresh_vault();
  auto entry = vault->store().open(velatrix::kVaultService, velatrix::kSigningKeyEntry);
  ASSERT_TRUE(entry.ok());
  auto read = entry.value()->get_password();
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().text, "Data is not UTF-8 encoded");

  // The entry exists but is unreadable as text, so loading must leave nothing armed and must not
  // count it as persisted.
  velatrix::load_remembered_entries(*vault);
  EXPECT_FALSE(velatrix::has_signing_key(*vault));
  EXPECT_FALSE(velatrix::has_persisted_signing_key(*vault));
}

TEST(NoSecretServiceTest, RememberFailsWithTheNoAccessTextAndArmsInMemory) {
  const char* bare = std::getenv("VELATRIX_BARE_BUS_ADDRESS");  // NOLINT(concurrency-mt-unsafe): no thread writes it
  ASSERT_NE(bare, nullptr) << "run through run-in-keyring.sh";
  // Only the probe gets the other bus address; this process keeps its own.
  Output r = probe("arm " + kKey, "DBUS_SESSION_BUS_ADDRESS='" + std::string(bare) + "'");
  // rfind with position 0 is a prefix test: the reply must start with this text, while the cause
  // after it may vary.
  EXPECT_EQ(r.fields["reply"].rfind("Couldn't access platform secure storage: ", 0), 0U) << r.out;
  EXPECT_EQ(r.out.find(kKey), std::string::npos) << "the key must not reach the output";
  // A failed store must not cost the user the key for this session: it is armed though not
  // persisted.
  EXPECT_EQ(r.fields["has_signing_key"], "1");
  EXPECT_EQ(r.fields["persisted"], "0");
}

TEST(NoSecretServiceTest, NoBusAtAllFailsTheSameWay) {
  Output r = probe("arm " + kKey,
                   "env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=/nonexistent");
  EXPECT_EQ(r.fields["reply"].rfind("Couldn't access platform secure storage: ", 0), 0U) << r.out;
  EXPECT_EQ(r.fields["has_signing_key"], "1");
  EXPECT_EQ(r.fields["persisted"], "0");
}

TEST(DumpGuardTest, ProcessBecomesUndumpableWithoutCoreFiles) {
  // Runs in the probe because the guard changes the whole process it is called in. The "-" only
  // fills the probe's required second argument.
  Output r = probe("undumpable -");
  EXPECT_EQ(r.fields["ok"], "1") << r.out;
  EXPECT_EQ(r.fields["dumpable"], "0");
  // Soft and hard limit are both 0; with the hard one at 0 an unprivileged process cannot raise
  // the soft one again.
  EXPECT_EQ(r.fields["core_limit"], "0/0");
}

// Runs in a keyring of its own: a locked collection cannot be unlocked again
// without a prompt.
TEST(LockedKeyringTest, FailsWithoutPromptingAndArmsInMemory) {
  auto vault = fresh_vault();
  // Stored before the lock, so that later checks meet an entry that exists but cannot be reached.
  ASSERT_EQ(velatrix::arm_l2_creds(*vault, kCreds, true), std::nullopt);
  // `--print-reply` makes dbus-send wait for the answer, so "locked" is echoed only after the
  // service has replied to the call.
  ASSERT_EQ(run("dbus-send --session --print-reply=literal --dest=org.freedesktop.secrets /org/freedesktop/secrets"
                " org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login"
                " >/dev/null && echo locked")
                .out,
            "locked\n");

  auto reply = velatrix::arm_signing_key(*vault, kKey, true);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, "Couldn't access platform secure storage: the keyring collection is locked");
  EXPECT_TRUE(velatrix::has_signing_key(*vault));
  EXPECT_FALSE(velatrix::has_persisted_signing_key(*vault));

  // The remembered credentials cannot be read or deleted either.
  Output next = probe("load " + kKey);
  EXPECT_EQ(next.fields["has_l2_creds"], "0") << next.out;
  // Unlike a missing entry, which clears without error, a locked one must be reported because the
  // secret is still stored.
  EXPECT_EQ(velatrix::clear_signing_key(*vault),
            "Couldn't access platform secure storage: the keyring collection is locked");
}

}  // namespace
