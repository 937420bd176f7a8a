/*
 * Checks how the vault keeps a signing key and a set of credentials in memory and, on request, in
 * a credential store. The fixture hands the vault an in-memory store but keeps a raw pointer to
 * it, so a test can plant entries, set a fault for one operation and then compare the answer, the
 * vault's memory and the stored entries. The first tests call the vault functions directly; the
 * last group sends named commands through the router and looks at the answer a caller gets.
 * Throughout, a null answer means success, and an error text from arming does not mean that the
 * secret was not armed.
 */
#include "lib/vault.h"

#include "lib/router.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using velatrix::Vault;
using velatrix::secret::CredentialEntry;
using velatrix::secret::CredentialStore;
using velatrix::secret::Expected;
using velatrix::secret::SecretText;
using velatrix::secret::Status;
using velatrix::secret::StoreError;

namespace {

// An in-memory credential store. Each entry name can be made to fail on
// open, read, write or delete; every call is recorded.
class FakeStore final : public CredentialStore {
 public:
  // Filled by position in the tests, so the order open, read, write, erase matters: {kNoAccess,
  // {}, {}, {}} makes only the open fail.
  struct Faults {
    std::optional<StoreError> open, read, write, erase;
  };

  std::map<std::string, std::string> entries;  // user -> secret
  // Looked up with operator[], which adds a fault-free record for a user not seen before, so an
  // entry works unless a test sets a fault for it.
  std::map<std::string, Faults> faults;
  // Each call is recorded before its fault is checked, so failed calls appear here too.
  std::vector<std::string> calls;

 protected:
  // Opening succeeds even when nothing is stored for the user; absence shows only when the entry
  // is read or deleted. The returned entry keeps a reference to this store, so it must not outlive
  // it.
  Expected<std::unique_ptr<CredentialEntry>> open_impl(std::string_view service, std::string_view user) override {
    EXPECT_EQ(service, "pro.velatrix.app");
    calls.push_back("open " + std::string(user));
    if (auto& f = faults[std::string(user)].open) return *f;
    return std::unique_ptr<CredentialEntry>(std::make_unique<Entry>(*this, std::string(user)));
  }

 private:
  class Entry final : public CredentialEntry {
   public:
    Entry(FakeStore& store, std::string user) : store_(store), user_(std::move(user)) {}

   protected:
    Expected<SecretText> get_password_impl() override {
      store_.calls.push_back("read " + user_);
      if (auto& f = store_.faults[user_].read) return *f;
      auto it = store_.entries.find(user_);
      if (it == store_.entries.end()) return StoreError::no_entry();
      return SecretText(it->second);
    }
    Status set_password_impl(std::string_view secret) override {
      store_.calls.push_back("write " + user_);
      // A write fault returns before the map is touched, so an older secret stays stored until
      // something deletes it.
      if (auto& f = store_.faults[user_].write) return *f;
      store_.entries[user_] = std::string(secret);
      return std::nullopt;
    }
    Status delete_credential_impl() override {
      store_.calls.push_back("delete " + user_);
      if (auto& f = store_.faults[user_].erase) return *f;
      // Deleting what is not there answers no_entry, the case the vault has to tell apart from a
      // real failure.
      if (store_.entries.erase(user_) == 0) return StoreError::no_entry();
      return std::nullopt;
    }

   private:
    FakeStore& store_;
    std::string user_;
  };
};

const std::string kKey = "0x" + std::string(64, 'a');
const std::string kOtherKey = "0x" + std::string(64, 'b');
const std::string kCreds = R"({"key":"k","secret":"s","passphrase":"p"})";
const StoreError kPlatform = StoreError::platform_failure("the keyring said no");
const StoreError kNoAccess = StoreError::no_storage_access("no bus");

struct VaultFixture : ::testing::Test {
  // Borrowed: the vault takes ownership in SetUp, so this pointer is good only while the vault
  // lives.
  FakeStore* store = nullptr;
  std::unique_ptr<Vault> vault;

  void SetUp() override {
    auto owned = std::make_unique<FakeStore>();
    store = owned.get();
    vault = std::make_unique<Vault>(std::move(owned));
  }
};

using VaultTest = VaultFixture;

TEST_F(VaultTest, StartsEmpty) {
  EXPECT_FALSE(velatrix::has_signing_key(*vault));
  EXPECT_FALSE(velatrix::has_l2_creds(*vault));
  EXPECT_FALSE(velatrix::has_persisted_signing_key(*vault));
  EXPECT_EQ(velatrix::get_signing_key(*vault), std::nullopt);
  EXPECT_EQ(velatrix::get_l2_creds(*vault), std::nullopt);
}

// arm_signing_key with remember true, for each way the store can answer.
struct RememberCase {
  const char* name;
  std::optional<StoreError> open_fault, write_fault;
  // The text the arm should answer, or nullopt when remembering worked.
  std::optional<std::string> reply;
  // persisted is what the vault reports, stored is what the fake really holds; checking both
  // catches a vault that claims more than was written.
  bool persisted;
  bool stored;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const RememberCase& c, std::ostream* os) { *os << c.name; }

class ArmRememberTest : public VaultFixture, public ::testing::WithParamInterface<RememberCase> {};

TEST_P(ArmRememberTest, ArmsInMemoryWhateverTheStoreSays) {
  const auto& c = GetParam();
  // By position: open, read, write, erase. Only the open and the write vary here.
  store->faults["signing-key"] = {c.open_fault, std::nullopt, c.write_fault, std::nullopt};

  EXPECT_EQ(velatrix::arm_signing_key(*vault, kKey, true), c.reply);
  EXPECT_EQ(velatrix::get_signing_key(*vault), kKey);
  EXPECT_EQ(velatrix::has_persisted_signing_key(*vault), c.persisted);
  EXPECT_EQ(store->entries.count("signing-key"), c.stored ? 1U : 0U);
}

// WriteFails gets as far as the entry and answers the write's text; StoreUnreachable fails at the
// open and answers that text. In both, the key must still be armed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArmRememberTest,
    ::testing::Values(RememberCase{"StoreWorks", std::nullopt, std::nullopt, std::nullopt, true, true},
                      RememberCase{"WriteFails", std::nullopt, kPlatform, kPlatform.text, false, false},
                      RememberCase{"StoreUnreachable", kNoAccess, std::nullopt, kNoAccess.text, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(VaultTest, OversizedSecretIsArmedButNotRemembered) {
  // The shortest ASCII secret over the limit: 1280 characters make exactly 2,560 bytes, 1281 make
  // 2,562. The fake checks no length, so the refusal comes from the code above it.
  const std::string big(1281, 'k');  // 2,562 bytes as UTF-16
  EXPECT_EQ(velatrix::arm_signing_key(*vault, big, true),
            "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
  EXPECT_EQ(velatrix::get_signing_key(*vault), big);
  EXPECT_FALSE(velatrix::has_persisted_signing_key(*vault));
  EXPECT_TRUE(store->entries.empty());
}

// A remember that fails after another key was remembered: what the store
// holds afterwards is what the trader was told (nothing remembered), not the
// older key.
TEST_F(VaultTest, FailedRememberLeavesNoOlderKeyStored) {
  struct Case {
    const char* name;
    std::string key;
    std::optional<StoreError> write_fault;
  };
  for (const Case& c :
       {Case{"oversized", std::string(1281, 'k'), std::nullopt}, Case{"write fails", kOtherKey, kPlatform}}) {
    SCOPED_TRACE(c.name);
    // Drops the previous pass's write fault, which would otherwise make the first arm below fail.
    store->faults.clear();
    ASSERT_EQ(velatrix::arm_signing_key(*vault, kKey, true), std::nullopt);
    ASSERT_EQ(store->entries.at("signing-key"), kKey);
    // Set only now, after the older key has been stored. The oversized case needs no fault, as its
    // length alone makes the remember fail.
    store->faults["signing-key"].write = c.write_fault;

    EXPECT_NE(velatrix::arm_signing_key(*vault, c.key, true), std::nullopt);
    EXPECT_EQ(velatrix::get_signing_key(*vault), c.key);
    EXPECT_FALSE(velatrix::has_persisted_signing_key(*vault));
    // A failed write leaves the fake's map alone, so the older key can be gone only because the
    // vault deleted it.
    EXPECT_EQ(store->entries.count("signing-key"), 0U);
  }
}

TEST_F(VaultTest, ArmWithoutRememberForgetsTheRememberedKey) {
  ASSERT_EQ(velatrix::arm_signing_key(*vault, kKey, true), std::nullopt);
  ASSERT_TRUE(velatrix::has_persisted_signing_key(*vault));

  EXPECT_EQ(velatrix::arm_signing_key(*vault, kOtherKey, false), std::nullopt);
  EXPECT_EQ(velatrix::get_signing_key(*vault), kOtherKey);
  EXPECT_FALSE(velatrix::has_persisted_signing_key(*vault));
  EXPECT_EQ(store->entries.count("signing-key"), 0U);
}

// An older entry that stays because forgetting failed would come back at the
// next start: the arm answers the store's text, for the key and the credentials.
TEST_F(VaultTest, ArmWithoutRememberAnswersAFailedForget) {
  struct Case {
    FakeStore::Faults faults;
    StoreError said;
  };
  // The first case fails on opening the entry, the second on deleting it. Either way the old entry
  // stays in the fake.
  for (const Case& c : {Case{{kNoAccess, {}, {}, {}}, kNoAccess}, Case{{{}, {}, {}, kPlatform}, kPlatform}}) {
    SCOPED_TRACE(c.said.text);
    // Planted straight into the store, as if left by an earlier run, and without the vault having
    // remembered anything itself.
    store->entries["signing-key"] = kKey;
    store->entries["l2-creds"] = kCreds;
    store->faults["signing-key"] = c.faults;
    store->faults["l2-creds"] = c.faults;
    EXPECT_EQ(velatrix::arm_signing_key(*vault, kOtherKey, false), c.said.text);
    EXPECT_EQ(velatrix::get_signing_key(*vault), kOtherKey);
    // Stays false although the fake still holds the old entry; the failed forget is told only
    // through the answer.
    EXPECT_FALSE(velatrix::has_persisted_signing_key(*vault));
    EXPECT_EQ(velatrix::arm_l2_creds(*vault, kCreds, false), c.said.text);
    EXPECT_EQ(velatrix::get_l2_creds(*vault), kCreds);
  }
  // Nothing stored: the missing entry is no failure either.
  store->faults.clear();
  // Now the delete answers no_entry, which must count as success.
  store->entries.clear();
  EXPECT_EQ(velatrix::arm_signing_key(*vault, kKey, false), std::nullopt);
}

// The persisted flag speaks for the signing key alone: remembering, failing to remember and
// forgetting the credentials must each leave it as it was.
TEST_F(VaultTest, ArmL2CredsNeverTouchesPersisted) {
  EXPECT_EQ(velatrix::arm_l2_creds(*vault, kCreds, true), std::nullopt);
  EXPECT_FALSE(velatrix::has_persisted_signing_key(*vault));
  EXPECT_EQ(store->entries["l2-creds"], kCreds);

  ASSERT_EQ(velatrix::arm_signing_key(*vault, kKey, true), std::nullopt);
  store->faults["l2-creds"].write = kPlatform;
  EXPECT_EQ(velatrix::arm_l2_creds(*vault, kCreds, true), kPlatform.text);
  EXPECT_EQ(velatrix::arm_l2_creds(*vault, kCreds, false), std::nullopt);
  EXPECT_TRUE(velatrix::has_persisted_signing_key(*vault));
  EXPECT_EQ(velatrix::get_l2_creds(*vault), kCreds);
  EXPECT_EQ(store->entries.count("l2-creds"), 0U);
}

TEST_F(VaultTest, ClearWithNothingStoredRepliesNull) {
  EXPECT_EQ(velatrix::clear_signing_key(*vault), std::nullopt);
  // Pins the order as well as the calls: the key's entry goes first, then the credentials', and a
  // no_entry from the first does not stop the second.
  EXPECT_EQ((std::vector<std::string>{"open signing-key", "delete signing-key", "open l2-creds", "delete l2-creds"}),
            store->calls);
}

TEST_F(VaultTest, ClearDeletesBothEntries) {
  ASSERT_EQ(velatrix::arm_signing_key(*vault, kKey, true), std::nullopt);
  ASSERT_EQ(velatrix::arm_l2_creds(*vault, kCreds, true), std::nullopt);

  EXPECT_EQ(velatrix::clear_signing_key(*vault), std::nullopt);
  EXPECT_TRUE(store->entries.empty());
  EXPECT_EQ(velatrix::get_signing_key(*vault), std::nullopt);
  EXPECT_EQ(velatrix::get_l2_creds(*vault), std::nullopt);
  EXPECT_FALSE(velatrix::has_persisted_signing_key(*vault));
}

TEST_F(VaultTest, ClearRefusesOnTheFirstFailedDeletionAfterClearingMemory) {
  ASSERT_EQ(velatrix::arm_signing_key(*vault, kKey, true), std::nullopt);
  ASSERT_EQ(velatrix::arm_l2_creds(*vault, kCreds, true), std::nullopt);
  store->faults["signing-key"].erase = kPlatform;
  // Forgets the calls made by the two arms, so the comparison below sees only those of the clear.
  store->calls.clear();

  EXPECT_EQ(velatrix::clear_signing_key(*vault), kPlatform.text);
  EXPECT_FALSE(velatrix::has_signing_key(*vault));
  EXPECT_FALSE(velatrix::has_l2_creds(*vault));
  EXPECT_FALSE(velatrix::has_persisted_signing_key(*vault));
  // The credentials were never reached: the clear stops at the first failed delete, though memory
  // has already lost both secrets.
  EXPECT_EQ(store->entries.at("l2-creds"), kCreds);
  EXPECT_EQ((std::vector<std::string>{"open signing-key", "delete signing-key"}), store->calls);
}

// Unlike a failed delete, a failed open neither stops the clear nor shows in its answer; the
// credentials' entry is still deleted.
TEST_F(VaultTest, ClearSkipsAnEntryThatCannotBeOpened) {
  ASSERT_EQ(velatrix::arm_l2_creds(*vault, kCreds, true), std::nullopt);
  store->faults["signing-key"].open = kNoAccess;

  EXPECT_EQ(velatrix::clear_signing_key(*vault), std::nullopt);
  EXPECT_EQ(store->entries.count("l2-creds"), 0U);
}

// Start-up load for each combination of what the store holds and can read.
struct LoadCase {
  const char* name;
  // What the store holds before the load; nullopt plants no entry.
  std::optional<std::string> key, creds;
  std::optional<StoreError> key_read_fault, creds_read_fault;
  bool has_key, persisted, has_creds;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadTest : public VaultFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, ArmsWhatReadsBackAndSkipsTheRestSilently) {
  const auto& c = GetParam();
  if (c.key) store->entries["signing-key"] = *c.key;
  if (c.creds) store->entries["l2-creds"] = *c.creds;
  store->faults["signing-key"].read = c.key_read_fault;
  store->faults["l2-creds"].read = c.creds_read_fault;

  velatrix::load_remembered_entries(*vault);

  EXPECT_EQ(velatrix::has_signing_key(*vault), c.has_key);
  EXPECT_EQ(velatrix::has_persisted_signing_key(*vault), c.persisted);
  EXPECT_EQ(velatrix::has_l2_creds(*vault), c.has_creds);
  // When the key could not be read, the getter must answer null, not the planted text.
  EXPECT_EQ(velatrix::get_signing_key(*vault), c.has_key ? c.key : std::nullopt);
  EXPECT_EQ(velatrix::get_l2_creds(*vault), c.has_creds ? c.creds : std::nullopt);
}

// The key and the credentials load independently: KeyReadsCredsDoNot and CredsWithoutKey each arm
// one without the other. StoreUnreachable is played here by failing reads, not failing opens.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadTest,
    ::testing::Values(LoadCase{"NothingStored", {}, {}, {}, {}, false, false, false},
                      LoadCase{"Both", kKey, kCreds, {}, {}, true, true, true},
                      LoadCase{"KeyReadsCredsDoNot", kKey, kCreds, {}, kPlatform, true, true, false},
                      LoadCase{"CredsWithoutKey", {}, kCreds, {}, {}, false, false, true},
                      LoadCase{"KeyNotDecodable", kKey, {}, StoreError::bad_encoding(), {}, false, false, false},
                      LoadCase{"StoreUnreachable", kKey, kCreds, kNoAccess, kNoAccess, false, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(VaultTest, GetAfterClearIsNull) {
  ASSERT_EQ(velatrix::arm_signing_key(*vault, kKey, false), std::nullopt);
  ASSERT_EQ(velatrix::clear_signing_key(*vault), std::nullopt);
  EXPECT_EQ(velatrix::get_signing_key(*vault), std::nullopt);
}

// The commands as the interface reaches them, through the router.
struct RoutedTest : VaultFixture {
  velatrix::shell::Answer call(const std::string& name, nlohmann::json payload = nlohmann::json::object()) {
    // Starts as a refusal, so a command that never answers fails the checks for a reply. The
    // responder writes to this local by reference, which relies on the answer arriving before
    // invoke_router returns.
    velatrix::shell::Answer got{true, "no answer"};
    velatrix::shell::Call c;
    c.name = name;
    c.payload = std::move(payload);
    c.window = "main";
    c.responder = velatrix::shell::Responder([&](velatrix::shell::Answer a) { got = std::move(a); });
    velatrix::ManagedState managed;
    managed.state = vault.get();
    EXPECT_TRUE(velatrix::invoke_router(std::move(c), managed));
    return got;
  }
};

TEST_F(RoutedTest, AnswerFormsOfTheEightCommands) {
  using nlohmann::json;
  // A reply must be both not refused and equal in value, since a refusal can carry the same text
  // as a reply.
  auto is_reply = [](const velatrix::shell::Answer& a, const json& v) { return !a.refused && a.value == v; };

  EXPECT_TRUE(is_reply(call("has_signing_key"), false));
  EXPECT_TRUE(is_reply(call("get_signing_key"), nullptr));
  // The unknown "extra" argument must be ignored, not refused.
  EXPECT_TRUE(is_reply(call("arm_signing_key", {{"key", kKey}, {"remember", true}, {"extra", 1}}), nullptr));
  EXPECT_TRUE(is_reply(call("get_signing_key"), kKey));
  EXPECT_TRUE(is_reply(call("has_persisted_signing_key"), true));

  store->faults["l2-creds"].write = kPlatform;
  // A failed remember is an ordinary reply carrying the store's text, because the credentials are
  // armed all the same; the two lines below confirm it.
  EXPECT_TRUE(is_reply(call("arm_l2_creds", {{"creds", kCreds}, {"remember", true}}), kPlatform.text));
  EXPECT_TRUE(is_reply(call("has_l2_creds"), true));
  EXPECT_TRUE(is_reply(call("get_l2_creds"), kCreds));

  store->faults["signing-key"].erase = kPlatform;
  auto cleared = call("clear_signing_key");
  // A failed clear, by contrast, is a refusal, even though memory is already empty.
  EXPECT_TRUE(cleared.refused);
  EXPECT_EQ(cleared.value, kPlatform.text);
  EXPECT_TRUE(is_reply(call("has_signing_key"), false));
  store->faults.clear();
  EXPECT_TRUE(is_reply(call("clear_signing_key"), nullptr));
}

// The store reads an entry back only as a text without NUL, so such a secret
// is refused when it is to be remembered, and nothing changes.
TEST_F(RoutedTest, SecretWithNulIsRefusedWhenRememberedAndChangesNothing) {
  ASSERT_FALSE(call("arm_signing_key", {{"key", kKey}, {"remember", true}}).refused);
  // Built with a count because a plain "\0" literal would end at its first character and append
  // nothing.
  const std::string with_nul = kOtherKey + std::string(1, '\0');
  for (const char* name : {"arm_signing_key", "arm_l2_creds"}) {
    SCOPED_TRACE(name);
    const char* field = std::string_view(name) == "arm_signing_key" ? "key" : "creds";
    auto a = call(name, {{field, with_nul}, {"remember", true}});
    EXPECT_TRUE(a.refused);
    EXPECT_EQ(a.value, "a secret containing a NUL character cannot be remembered");
  }
  // The key armed at the start must survive both refusals, in memory and in the store.
  EXPECT_EQ(velatrix::get_signing_key(*vault), kKey);
  EXPECT_TRUE(velatrix::has_persisted_signing_key(*vault));
  EXPECT_EQ(store->entries.at("signing-key"), kKey);
  EXPECT_FALSE(velatrix::has_l2_creds(*vault));
  // Kept in memory only, it reads back whole.
  EXPECT_FALSE(call("arm_signing_key", {{"key", with_nul}, {"remember", false}}).refused);
  EXPECT_EQ(velatrix::get_signing_key(*vault), with_nul);
}

TEST_F(RoutedTest, ArmWithoutRememberIsRefusedAndArmsNothing) {
  auto a = call("arm_signing_key", {{"key", kKey}});
  EXPECT_TRUE(a.refused);
  EXPECT_EQ(a.value,
            "invalid args `remember` for command `arm_signing_key`: "
            "command arm_signing_key missing required key remember");
  EXPECT_FALSE(velatrix::has_signing_key(*vault));
  // The refusal comes before the store is even opened.
  EXPECT_TRUE(store->calls.empty());
}

}  // namespace
