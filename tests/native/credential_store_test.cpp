/*
 * Checks the rules that the credential store applies before a backend is reached, using a backend
 * that only records what gets through. The public open and set_password calls run their checks
 * first and then call the overridden _impl methods, so an untouched record shows an early refusal.
 * The remaining cases pin down UTF-16 counting, the exact error texts and the state of a
 * moved-from SecretText.
 */
#include "secret/credential_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

using namespace velatrix::secret;

namespace {

// Records what reaches the backend, to show that the limits are checked first.
class RecordingStore final : public CredentialStore {
 public:
  // Filled in by Entry; it stays empty as long as no secret has passed the size check.
  std::string last_written;
  int opened = 0;

 protected:
  // The entry keeps a reference to this store, so the store must outlive it. In the tests the
  // store is declared first and therefore destroyed last.
  Expected<std::unique_ptr<CredentialEntry>> open_impl(std::string_view, std::string_view) override {
    ++opened;
    return std::unique_ptr<CredentialEntry>(std::make_unique<Entry>(*this));
  }

 private:
  class Entry final : public CredentialEntry {
   public:
    explicit Entry(RecordingStore& s) : s_(s) {}

   protected:
    Expected<SecretText> get_password_impl() override { return StoreError::no_entry(); }
    // An empty Status means success; a refusal carries a StoreError.
    Status set_password_impl(std::string_view secret) override {
      s_.last_written = secret;
      return std::nullopt;
    }
    Status delete_credential_impl() override { return std::nullopt; }

   private:
    RecordingStore& s_;
  };
};

// The fill constructor of std::string repeats a single char, so units of several bytes need this
// loop.
std::string repeat(const std::string& unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

TEST(Utf16LengthTest, CountsCodeUnits) {
  EXPECT_EQ(utf16_length(""), 0U);
  EXPECT_EQ(utf16_length("abc"), 3U);
  EXPECT_EQ(utf16_length("ação"), 4U);              // two-byte sequences
  EXPECT_EQ(utf16_length("€"), 1U);                 // three bytes, one unit
  EXPECT_EQ(utf16_length("\xF0\x9F\x94\x91"), 2U);  // outside the BMP: a surrogate pair
  EXPECT_EQ(utf16_length("\xFF\xC3"), 2U);          // malformed bytes count one each
}

// The limit is 2,560 bytes of UTF-16, so 1,280 units whatever the UTF-8 size.
struct LimitCase {
  // Becomes part of the test name, so it must be unique and made of characters that GoogleTest
  // accepts there.
  const char* name;
  std::string secret;
  bool accepted;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name instead of dumping
// a secret of thousands of bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class SecretLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SecretLimitTest, ChecksTheUtf16Size) {
  RecordingStore store;
  auto entry = store.open("pro.velatrix.app", "signing-key");
  ASSERT_TRUE(entry.ok());
  Status r = entry.value()->set_password(GetParam().secret);
  if (GetParam().accepted) {
    EXPECT_FALSE(r.has_value());
    EXPECT_EQ(store.last_written, GetParam().secret);
  } else {
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->kind, ErrorKind::TooLong);
    EXPECT_EQ(r->text, "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
    EXPECT_TRUE(store.last_written.empty());
  }
}

// "€" takes 3 bytes in UTF-8 but one unit, so 1280 of them are 3840 bytes and still fit. A
// surrogate pair is two units: 640 pairs give exactly 1280, and the added "x" makes 1281 units, or
// 2562 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, SecretLimitTest,
                         ::testing::Values(LimitCase{"AsciiAtLimit", std::string(1280, 'x'), true},
                                           LimitCase{"AsciiOverLimit", std::string(1281, 'x'), false},
                                           LimitCase{"ThreeByteAtLimit", repeat("€", 1280), true},
                                           LimitCase{"PairsOverLimit", repeat("\xF0\x9F\x94\x91", 640) + "x", false},
                                           LimitCase{"PairsAtLimit", repeat("\xF0\x9F\x94\x91", 640), true}),
                         [](const auto& info) { return info.param.name; });

TEST(CredentialStoreTest, RefusesBadFieldsBeforeReachingTheBackend) {
  RecordingStore store;
  auto empty_user = store.open("pro.velatrix.app", "");
  ASSERT_FALSE(empty_user.ok());
  EXPECT_EQ(empty_user.error().text, "Attribute user is invalid: cannot be empty");
  auto long_user = store.open("pro.velatrix.app", std::string(514, 'u'));
  ASSERT_FALSE(long_user.ok());
  EXPECT_EQ(long_user.error().text, "Attribute 'user' is longer than platform limit of 513 chars");
  // Checked before the last open, which uses the longest user allowed, 513 characters, and does
  // reach the backend.
  EXPECT_EQ(store.opened, 0);
  EXPECT_TRUE(store.open("pro.velatrix.app", std::string(513, 'u')).ok());
}

TEST(StoreErrorTest, Texts) {
  EXPECT_EQ(StoreError::platform_failure("x").text, "Platform secure storage failure: x");
  EXPECT_EQ(StoreError::no_storage_access("x").text, "Couldn't access platform secure storage: x");
  EXPECT_EQ(StoreError::no_entry().text, "No matching entry found in secure storage");
  EXPECT_EQ(StoreError::bad_encoding().text, "Data is not UTF-8 encoded");
  EXPECT_EQ(StoreError::ambiguous(2, "a, b").text, "Entry is matched by 2 credentials: a, b");
}

TEST(SecretTextTest, MovesLeaveNothingBehind) {
  SecretText a("short");
  SecretText b(std::move(a));
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is the case
  EXPECT_EQ(b.view(), "short");
  // The target starts with a longer value, so the assignment must replace all 100 characters and
  // not just the first five.
  SecretText c(std::string(100, 'k'));
  c = std::move(b);
  EXPECT_EQ(c.view(), "short");
  EXPECT_TRUE(b.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is the case
}

}  // namespace
