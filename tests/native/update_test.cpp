// The updater: feed reading, minisign verification against signatures made
// by minisign itself at test time, streaming downloads over loopback HTTPS
// and the replacement of the installed program.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <thread>
#include <variant>

#include "https_server.h"
#include "net/http_stream.h"
#include "test_certificates.h"
#include "update/feed.h"
#include "update/install.h"
#include "update/signature.h"
#include "update/updater.h"

namespace velatrix::update {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::HttpsServer;
using test_support::PeerRequest;
using test_support::PeerResponse;

// --- helpers

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer of our own.
    std::string name = (fs::temp_directory_path() / "velatrix-update-XXXXXX").string();
    path = ::mkdtemp(name.data());
  }
  ~TempDir() {
    std::error_code ec;
    // A test may leave the folder read-only, as the ReplaceExecutable one does, and its entries
    // could not be removed then. The error code overloads keep the destructor from throwing.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
};

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string to_base64(std::string_view bytes) {
  // The encoded length counts a terminating zero: 3 bytes give 5, cut back to 4 below.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

std::string from_base64(std::string_view text) {
  // Decoded bytes are never more than the base64 characters, so the text's size is enough room. No
  // characters are ignored, so a stray newline or trailing text fails the expectation.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                              nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  out.resize(length);
  return out;
}

// Goes through the shell, so paths must be passed through quoted(). The result is a wait status,
// not an exit code: 0 means the command ran and succeeded, and other values are only good for
// comparing with 0.
int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Holds for paths without a single quote in them, as the ones made here from the temporary folder.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// A minisign key pair made at test time (no password), in `dir`.
struct KeyPair {
  fs::path pub, sec;
  KeyPair(const fs::path& dir, const std::string& name) : pub(dir / (name + ".pub")), sec(dir / (name + ".key")) {
    // -W makes a key without a password, so that neither this nor a later signing stops at a
    // prompt.
    EXPECT_EQ(run("minisign -G -W -p " + quoted(pub) + " -s " + quoted(sec)), 0);
  }
  // The whole .pub file is encoded, comment line included, so the key inside it is base64 twice
  // over.
  std::string manifest_key() const { return to_base64(read_text(pub)); }
  PublicKey key() const { return std::get<PublicKey>(read_public_key(manifest_key())); }
  // The signature file's text for `file`, prehashed or legacy.
  std::string sign(const fs::path& file, bool legacy, const std::string& comment = "velatrix 0.1.27") const {
    // Both forms write to the same .minisig path, so the text is returned and a later signing of
    // the same file cannot change it.
    fs::path sig = file.string() + ".minisig";
    EXPECT_EQ(run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quoted(sec) + " -m " + quoted(file) +
                  " -x " + quoted(sig) + " -t '" + comment + "'"),
              0);
    return read_text(sig);
  }
};

// The signature file with its line `index` (0-based) replaced by `edit(line)`.
std::string edit_line(const std::string& file, std::size_t index,
                      const std::function<std::string(const std::string&)>& edit) {
  std::istringstream in(file);
  std::string line, out;
  for (std::size_t i = 0; std::getline(in, line); ++i) out += (i == index ? edit(line) : line) + "\n";
  return out;
}

// --- versions, dates and platform keys

TEST(UpdateFeed, VersionsAreComparedBySemanticPrecedence) {
  struct Case {
    const char* offered;
    bool offered_over_0_1_26;
  };
  // Build metadata has no rank, so 0.1.26+b7 is no newer than 0.1.26. A pre-release ranks below
  // its own release but above older ones: 0.1.26-rc.1 is not offered, 0.2.0-alpha is.
  for (auto c : {Case{"0.1.26", false}, Case{"0.1.26-rc.1", false}, Case{"0.1.25", false}, Case{"0.1.27", true},
                 Case{"0.2.0-alpha", true}, Case{"0.1.27+b7", true}, Case{"0.1.26+b7", false}, Case{"1.0.0", true}}) {
    auto v = parse_version(c.offered);
    ASSERT_TRUE(v) << c.offered;
    EXPECT_EQ(compare(*v, *parse_version("0.1.26")) == std::strong_ordering::greater, c.offered_over_0_1_26)
        << c.offered;
  }
  EXPECT_TRUE(compare(*parse_version("0.1.27+b7"), *parse_version("0.1.27")) == std::strong_ordering::equal);
  // Pre-release fields are compared one by one: with equal fields the shorter list is lower, a
  // number is below a word, and numbers compare by value, so beta.2 is below beta.11 although "11"
  // sorts before "2" as text.
  EXPECT_TRUE(compare(*parse_version("1.0.0-alpha"), *parse_version("1.0.0-alpha.1")) == std::strong_ordering::less);
  EXPECT_TRUE(compare(*parse_version("1.0.0-alpha.1"), *parse_version("1.0.0-alpha.beta")) ==
              std::strong_ordering::less);
  EXPECT_TRUE(compare(*parse_version("1.0.0-beta.2"), *parse_version("1.0.0-beta.11")) == std::strong_ordering::less);
  // In order: too few parts, a prefix, a leading zero, an empty pre-release, a leading zero in a
  // numeric pre-release, empty build metadata, nothing at all, and too many parts.
  for (const char* bad : {"0.1", "v0.1.27", "01.1.27", "0.1.27-", "0.1.27-01", "0.1.27+", "", "0.1.27.1"}) {
    EXPECT_FALSE(parse_version(bad)) << bad;
  }
}

TEST(UpdateFeed, PublicationDatesMustBeRfc3339) {
  // The last one joins two edges: 29 February in a leap year and a leap second, written as second
  // 60.
  for (const char* good : {"2026-12-16T10:00:00Z", "2026-12-16T10:00:00-03:00", "2026-12-16T10:00:00.123456Z",
                           "2024-02-29T23:59:60+01:00"}) {
    EXPECT_TRUE(is_rfc3339(good)) << good;
  }
  // Besides values out of range, such as 30 February or hour 24, these cover a missing time, a
  // missing offset, a fraction without digits and an offset hour of one digit.
  for (const char* bad : {"2026-13-16T10:00:00Z", "2026-12-16", "2026-02-30T10:00:00Z", "2026-12-16T24:00:00Z",
                          "2026-12-16T10:00:00", "2026-12-16T10:00:00.Z", "2026-12-16T10:00:00+3:00"}) {
    EXPECT_FALSE(is_rfc3339(bad)) << bad;
  }
}

// The signature is only a placeholder text: reading a feed picks an entry and does not verify it.
json entry(const std::string& url) { return {{"url", url}, {"signature", "sig of " + url}}; }

// There are three outcomes: an offer, an empty optional when the feed has nothing newer than
// 0.1.26, and a refusal when the feed cannot be used.
std::variant<std::optional<Offer>, FeedRefusal> read(const json& doc) {
  return read_feed(doc.dump(), "0.1.26", "linux-x86_64");
}

TEST(UpdateFeed, PicksThePlatformsPackageOrFails) {
  struct Case {
    const char* name;
    json doc;
    const char* url;  // nullptr: the check fails
  };
  const json platforms_key = "platforms";
  // The exact key wins over a kind, which is the platform name followed by a dash and more. With
  // two kinds the appimage is taken. A platforms object, even an empty one, rules out the
  // top-level url, so that case fails instead of falling back.
  std::vector<Case> cases = {
      {"exact key", {{"platforms", {{"linux-x86_64", entry("a")}, {"linux-x86_64-appimage", entry("b")}}}}, "a"},
      {"a kind", {{"platforms", {{"linux-x86_64-appimage", entry("b")}}}}, "b"},
      {"two kinds", {{"platforms", {{"linux-x86_64-tar", entry("t")}, {"linux-x86_64-appimage", entry("b")}}}}, "b"},
      {"only windows", {{"platforms", {{"windows-x86_64", entry("w")}}}}, nullptr},
      {"a longer name is no kind", {{"platforms", {{"linux-x86_64", entry("a")}, {"linux-x86_640", entry("z")}}}}, "a"},
      {"top level", {{"url", "top"}, {"signature", "s"}}, "top"},
      {"top level beside platforms", {{"url", "top"}, {"signature", "s"}, {"platforms", json::object()}}, nullptr},
      {"entry without signature", {{"platforms", {{"linux-x86_64", {{"url", "a"}}}}}}, nullptr},
  };
  for (auto& c : cases) {
    // Newer than the installed version, so that the result depends on the choice of package alone.
    c.doc["version"] = "0.1.27";
    auto result = read(c.doc);
    if (c.url == nullptr) {
      EXPECT_TRUE(std::holds_alternative<FeedRefusal>(result)) << c.name;
      continue;
    }
    auto* offer = std::get_if<std::optional<Offer>>(&result);
    // Two layers are checked: a null pointer means the feed was refused, an empty optional that
    // nothing was offered.
    ASSERT_TRUE(offer && *offer) << c.name;
    EXPECT_EQ((*offer)->package.url, c.url) << c.name;
  }
}

TEST(UpdateFeed, KeepsVersionAndDateAsWrittenAndRefusesBadDocuments) {
  json doc = {{"version", "0.1.27+b7"},
              {"pub_date", "2026-12-16T10:00:00.5+01:00"},
              {"notes", "  one\ntwo  "},
              {"platforms", {{"linux-x86_64", entry("a")}}}};
  // The build suffix, the fraction and offset of the date and the blanks around the notes would
  // each be lost if the reader normalised its input.
  auto result = read(doc);
  auto& offer = std::get<std::optional<Offer>>(result);
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, "0.1.27+b7");
  EXPECT_EQ(offer->date, "2026-12-16T10:00:00.5+01:00");
  EXPECT_EQ(offer->notes, "  one\ntwo  ");

  doc.erase("pub_date");
  EXPECT_FALSE(std::get<std::optional<Offer>>(read(doc))->date);
  // An equal version is an empty offer, not a refusal; std::get would throw if it were one.
  doc["version"] = "0.1.26";
  EXPECT_FALSE(std::get<std::optional<Offer>>(read(doc)));

  for (const json& bad : {json{{"version", "0.1.27"}, {"pub_date", "2026-13-01T00:00:00Z"}}, json{{"version", "0.1"}},
                          json{{"notes", "no version"}}}) {
    json d = bad;
    // A usable package is added, so that the version or the date is the only reason left for a
    // refusal.
    d["platforms"] = {{"linux-x86_64", entry("a")}};
    EXPECT_TRUE(std::holds_alternative<FeedRefusal>(read(d))) << d.dump();
  }
  EXPECT_TRUE(std::holds_alternative<FeedRefusal>(read_feed("<html>", "0.1.26", "linux-x86_64")));
}

// A feed with `depth` nested arrays at `key`, written as text (a value that
// deep must not be built to make it).
std::string nested_feed(const std::string& key, std::size_t depth) {
  const json doc = {{"version", "0.1.27"}, {"platforms", {{"linux-x86_64", entry("a")}}}};
  // Drops the closing brace, appends the key and its brackets, and closes the object again. With
  // key k and depth 2 the text ends in ,"k":[[]]}.
  std::string text = doc.dump();
  text.pop_back();
  return text + ",\"" + key + "\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST(UpdateFeed, AFeedNestedDeeperThanTheBoundIsRefusedWhileRead) {
  const std::string refusal = "the update feed nests deeper than 64 levels";
  struct Case {
    const char* key;
    std::size_t depth;
  };
  // 65 is the first depth refused, and 64 is read below. The pub_date case puts the nesting in a
  // field the reader knows, so that the bound is seen to hold there too.
  for (const Case& c : {Case{"unknown", 400'000}, Case{"pub_date", 400'000}, Case{"unknown", 65}}) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.depth));
    auto result = read_feed(nested_feed(c.key, c.depth), "0.1.26", "linux-x86_64");
    auto* refused = std::get_if<FeedRefusal>(&result);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->text, refusal);
  }
  // At the bound (the document's own level counts as 0): read as usual.
  auto within = read_feed(nested_feed("unknown", 64), "0.1.26", "linux-x86_64");
  auto* offer = std::get_if<std::optional<Offer>>(&within);
  ASSERT_TRUE(offer && *offer);
  EXPECT_EQ((*offer)->package.url, "a");
}

// --- the worker's edge

TEST(UpdateWorker, AThrowingJobAnswersItsRefusalAndTheNextJobRuns) {
  // guarded() turns the exception into a refused answer that carries its what() text, so the
  // caller gets a reply even when the job throws.
  shell::Answer thrown = guarded([]() -> shell::Answer { throw std::bad_alloc(); });
  EXPECT_TRUE(thrown.refused);
  EXPECT_EQ(thrown.value, "the update job failed: std::bad_alloc");
  EXPECT_FALSE(guarded([] { return shell::Answer::reply(1); }).refused);

  // Declared outside the block so that it outlives the worker, whose second job sets it.
  std::promise<void> ran;
  {
    // The worker is destroyed at the end of this block, perhaps with jobs still queued. The second
    // job must run all the same, after an exception has escaped the first.
    Worker worker;
    worker.post([] { throw std::runtime_error("escaped"); });
    worker.post([&] { ran.set_value(); });
  }
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

// --- signatures

class Signatures : public ::testing::Test {
 protected:
  // Must come first: the keys and the package path are built from it, and as the first member it
  // is destroyed last.
  TempDir dir;
  KeyPair ours{dir.path, "ours"};
  KeyPair theirs{dir.path, "theirs"};
  fs::path package = dir.path / "velatrix";
  std::string contents = std::string(100'000, 'p') + "the package";

  void SetUp() override { write_text(package, contents); }

  // What minisign -V says of `signature_file` over `data` with `pub`.
  bool minisign_accepts(const std::string& data, const std::string& signature_file, const fs::path& pub) {
    // Scratch files, overwritten on each call, so that the signed package itself stays as it was.
    const fs::path m = dir.path / "check", x = dir.path / "check.minisig";
    write_text(m, data);
    write_text(x, signature_file);
    return run("minisign -V -q -p " + quoted(pub) + " -x " + quoted(x) + " -m " + quoted(m)) == 0;
  }
};

// Each case is judged twice, by verify() and by the minisign program on the same bytes, so the
// expected results are not just this test's opinion.
TEST_F(Signatures, EachFormAndEachTamperingAsMinisignJudgesIt) {
  const std::string prehashed = ours.sign(package, false);
  const std::string legacy = ours.sign(package, true);
  const std::string foreign = theirs.sign(package, false);
  const std::string tampered = contents + "!";
  const PublicKey our_key = ours.key();
  auto with_our_id = edit_line(foreign, 1, [&](const std::string& line) {
    std::string raw = from_base64(line);
    // The decoded line is 2 bytes of algorithm, 8 of key id and 64 of signature. Putting our id at
    // bytes 2 to 9 gets the foreign signature past the comparison of ids, so the signature check
    // itself must catch it.
    raw.replace(2, 8, std::string(our_key.id.begin(), our_key.id.end()));
    return to_base64(raw);
  });

  struct Case {
    const char* name;
    std::string data;
    std::string signature_file;
    const char* cause;  // nullptr: verifies
  };
  std::vector<Case> cases = {
      {"prehashed", contents, prehashed, nullptr},
      {"legacy", contents, legacy, nullptr},
      {"tampered file, prehashed", tampered, prehashed, "does not match its contents"},
      {"tampered file, legacy", tampered, legacy, "does not match its contents"},
      {"another key", contents, foreign, "signed by another key"},
      {"another key under our id", contents, with_our_id, "does not match its contents"},
      {"tampered trusted comment", contents,
       edit_line(prehashed, 2, [](const std::string& l) { return l + " (beta)"; }), "trusted comment does not match"},
      {"tampered global signature", contents,
       edit_line(prehashed, 3,
                 [](const std::string& l) {
                   std::string raw = from_base64(l);
                   // Flipping one bit keeps the length and the encoding valid, so only the check
                   // over the trusted comment can fail.
                   raw[5] = static_cast<char>(raw[5] ^ 1);
                   return to_base64(raw);
                 }),
       "trusted comment does not match"},
      {"bad base64", contents, edit_line(prehashed, 1, [](const std::string& l) { return "*" + l.substr(1); }),
       "malformed"},
      {"unknown algorithm", contents,
       edit_line(prehashed, 1,
                 [](const std::string& l) {
                   std::string raw = from_base64(l);
                   // Byte 1 is the second letter of the algorithm, Ed for legacy and ED for
                   // prehashed signatures; EX is neither.
                   raw[1] = 'X';
                   return to_base64(raw);
                 }),
       "unknown algorithm"},
  };
  for (const auto& c : cases) {
    // The feed carries the signature file as base64, so verify() gets it encoded once more.
    auto cause = verify(bytes_of(c.data), to_base64(c.signature_file), ours.key());
    if (c.cause == nullptr) {
      EXPECT_FALSE(cause) << c.name << ": " << cause.value_or("");
    } else {
      ASSERT_TRUE(cause) << c.name;
      EXPECT_NE(cause->find(c.cause), std::string::npos) << c.name << ": " << *cause;
    }
    EXPECT_EQ(minisign_accepts(c.data, c.signature_file, ours.pub), c.cause == nullptr) << c.name;
  }
  // Here the outer encoding is broken, which has a cause of its own; the bad base64 case above
  // breaks a line inside the file and is reported as malformed.
  EXPECT_NE(verify(bytes_of(contents), "not base64!", ours.key()).value_or("").find("not valid base64"),
            std::string::npos);
}

TEST_F(Signatures, MalformedKeysAreRefused) {
  const std::string file = read_text(ours.pub);
  // 40 base64 characters decode to 30 bytes, fewer than the 42 of algorithm, id and key.
  const std::string short_key = edit_line(file, 1, [](const std::string& l) { return l.substr(0, 40); });
  const std::string other_algorithm = edit_line(file, 1, [](const std::string& l) {
    std::string raw = from_base64(l);
    raw[1] = 'X';
    return to_base64(raw);
  });
  // The last two differ in where they fail: %%% is not base64 at all, while hello is encoded
  // properly but is no key file.
  for (const auto& bad : {to_base64(short_key), to_base64(other_algorithm), std::string("%%%"), to_base64("hello")}) {
    EXPECT_TRUE(std::holds_alternative<SignatureRefusal>(read_public_key(bad))) << bad;
  }
  const fs::path bad_pub = dir.path / "bad.pub";
  write_text(bad_pub, short_key);
  EXPECT_FALSE(minisign_accepts(contents, ours.sign(package, false), bad_pub));
}

// --- downloads over loopback

struct Served {
  std::string body;
  bool no_length = false;
};

class Downloads : public ::testing::Test {
 protected:
  const test_support::TestCertificates& certificates = test_support::TestCertificates::for_process();
  TempDir dir;
  KeyPair key{dir.path, "ours"};
  fs::path program = dir.path / "velatrix";
  std::map<std::string, PeerResponse> routes;
  std::mutex mutex;
  // Declared last, so that it is destroyed first, while the routes and the mutex its handler uses
  // still exist. The mutex is there because tests change routes while the server is running.
  HttpsServer server{certificates, [this](const PeerRequest& request, const HttpsServer::Responder& respond) {
                       std::lock_guard lock(mutex);
                       auto it = routes.find(request.target);
                       respond(it == routes.end() ? PeerResponse{404, "no"} : it->second);
                     }};

  void serve(const std::string& path, PeerResponse response) {
    std::lock_guard lock(mutex);
    routes[path] = std::move(response);
  }

  // A feed offering `package_url`, signed over `contents` by `key`.
  void publish(const std::string& contents, const std::string& package_url, bool no_length = false) {
    const fs::path file = dir.path / "package";
    write_text(file, contents);
    json feed = {
        {"version", "0.1.27"},
        {"notes", "notes"},
        {"pub_date", "2026-12-16T10:00:00Z"},
        {"platforms", {{"linux-x86_64", {{"url", package_url}, {"signature", to_base64(key.sign(file, false))}}}}}};
    serve("/updates/latest.json", PeerResponse{200, feed.dump()});
    PeerResponse package{200, contents};
    package.no_length = no_length;
    serve("/package", package);
  }

  Updater updater(net::StreamOptions options = net::StreamOptions::from_environment()) {
    // Rewritten for each updater, so that a test can tell from the file whether an install took
    // place, also in the second round of a loop.
    write_text(program, "old program");
    shell::UpdaterSettings settings{{server.base() + "/updates/latest.json"}, key.manifest_key(), "passive"};
    return Updater(settings, "0.1.26", std::make_unique<ExecutableInstaller>(program),
                   Updater::https_fetch(std::move(options)));
  }

  // The package as published, sent at 64 bytes a second.
  void drip(const std::string& contents) {
    PeerResponse dripping{200, contents};
    dripping.drip_bytes_per_second = 64;
    serve("/package", dripping);
  }
};

// A length announced far over the cap is refused before anything is started
// or reserved; the bytes of a length within it are taken as usual.
TEST_F(Downloads, AnAnnouncedLengthOverTheCapIsRefusedBeforeAnythingStarts) {
  publish("p", server.base() + "/package");
  PeerResponse lying{200, std::string(1000, 'p')};
  // The body has only 1000 bytes, so the refusal can come from the announced length alone and not
  // from counting what arrives.
  lying.announced_length = "4611686018427387904";
  serve("/package", lying);
  Updater u = updater();
  const json rid = {{"rid", u.check().value["rid"]}};
  std::vector<json> events;
  shell::Answer done = u.download(rid, [&](json e) { events.push_back(std::move(e)); });
  ASSERT_TRUE(done.refused);
  EXPECT_EQ(done.value, "could not download the update: the body is longer than 536870912 bytes");
  // Not even the started event may be sent for a refused length.
  EXPECT_TRUE(events.empty()) << events.size();
  EXPECT_EQ(read_text(program), "old program");
}

// A drip under the minimum rate ends when the rate's window has passed, not
// when the server is done.
TEST_F(Downloads, APackageThatDripsIsEndedByTheMinimumRate) {
  const std::string contents(4000, 'd');  // a minute at 64 bytes a second
  publish(contents, server.base() + "/package");
  drip(contents);
  net::StreamOptions options = net::StreamOptions::from_environment();
  // The whole body would take 4000 / 64, about 62 seconds. A 2 second window ends it long before,
  // and the 10 second limit below tells the two apart.
  options.rate_window = std::chrono::seconds(2);
  Updater u = updater(options);
  const json rid = {{"rid", u.check().value["rid"]}};
  const auto start = std::chrono::steady_clock::now();
  shell::Answer done = u.download(rid, [](const json&) {});
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(done.refused) << done.value;
  EXPECT_NE(done.value.get<std::string>().find("too slow"), std::string::npos) << done.value;
  EXPECT_LT(took, std::chrono::seconds(10));
}

// Stopping the updater (the program's exit) ends a download in progress
// within a second or so; nothing starts after it.
TEST_F(Downloads, StopEndsADownloadInProgress) {
  const std::string contents(4000, 'd');
  publish(contents, server.base() + "/package");
  drip(contents);
  Updater u = updater();
  const json rid = {{"rid", u.check().value["rid"]}};
  std::promise<shell::Answer> answered;
  // download() blocks until it has an answer, so it needs a thread of its own for stop() to be
  // called meanwhile.
  std::thread job([&] { answered.set_value(u.download(rid, [](const json&) {})); });
  // Time for the transfer to begin; at 64 bytes a second it is still far from done.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  u.stop();
  auto answer = answered.get_future();
  const bool ended = answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  // Joined before the assertion: a failed ASSERT returns from the test, and destroying a joinable
  // thread would end the whole process.
  job.join();
  ASSERT_TRUE(ended);
  shell::Answer done = answer.get();
  EXPECT_TRUE(done.refused);
  EXPECT_EQ(done.value, "could not download the update: the transfer was cancelled");
  EXPECT_EQ(u.check().value, "the updater has stopped");
}

TEST_F(Downloads, CheckRepliesWithTheOfferAndFailsOnA404OrNotJson) {
  publish("new program", server.base() + "/package");
  Updater u = updater();
  shell::Answer answer = u.check();
  ASSERT_FALSE(answer.refused) << answer.value;
  EXPECT_EQ(answer.value["version"], "0.1.27");
  EXPECT_EQ(answer.value["currentVersion"], "0.1.26");
  EXPECT_EQ(answer.value["date"], "2026-12-16T10:00:00Z");
  EXPECT_EQ(answer.value["body"], "notes");
  EXPECT_EQ(answer.value["rawJson"]["version"], "0.1.27");
  EXPECT_TRUE(answer.value["rid"].is_number_unsigned());

  // The same updater is asked again, so this also shows that each check fetches the feed anew.
  serve("/updates/latest.json", PeerResponse{200, "<html>"});
  EXPECT_TRUE(u.check().refused);
  // The body is valid JSON this time, and the message must name the status.
  serve("/updates/latest.json", PeerResponse{404, "{}"});
  shell::Answer missing = u.check();
  EXPECT_TRUE(missing.refused);
  EXPECT_NE(missing.value.get<std::string>().find("404"), std::string::npos) << missing.value;
}

TEST_F(Downloads, StreamsWithAndWithoutALengthThenInstalls) {
  const std::string contents(300'000, 'n');
  for (bool no_length : {false, true}) {
    publish(contents, server.base() + "/package", no_length);
    Updater u = updater();
    const json rid = {{"rid", u.check().value["rid"]}};
    std::vector<json> events;
    shell::Answer done = u.download(rid, [&](json e) { events.push_back(std::move(e)); });
    ASSERT_FALSE(done.refused) << done.value;
    // At least started, one progress and finished.
    ASSERT_GE(events.size(), 3U);
    EXPECT_EQ(events.front()["event"], "started");
    // Without a Content-Length the started event reports 0, as the size is not known yet.
    EXPECT_EQ(events.front()["contentLength"], no_length ? 0 : contents.size());
    EXPECT_EQ(events.back()["event"], "finished");
    std::size_t sum = 0;
    // Skips the first and the last event; the chunks in between must add up to the full 300,000
    // bytes.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i]["event"], "progress");
      sum += events[i]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(sum, contents.size());

    struct stat before {};
    ASSERT_EQ(::stat(program.c_str(), &before), 0);
    shell::Answer installed = u.install(rid);
    ASSERT_FALSE(installed.refused) << installed.value;
    struct stat after {};
    ASSERT_EQ(::stat(program.c_str(), &after), 0);
    // A new inode shows that the file was replaced and not written in place, so a program still
    // running from the old file keeps its contents.
    EXPECT_NE(before.st_ino, after.st_ino);
    // The mask takes in the setuid, setgid and sticky bits as well. The old program was written
    // without execute permission, so that bit has to come from the install.
    EXPECT_EQ(after.st_mode & 07777, 0700U);
    EXPECT_EQ(read_text(program), contents);
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename());
    // No temporary file may stay beside the program. Only the entries' own names are searched, as
    // the folder's name contains update- too.
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const fs::path& n) { return n.string().find("update-") != std::string::npos; }),
              0);
  }
}

TEST_F(Downloads, RefusesPlainHttpAndUnverifiedPackages) {
  // Searches from the end because the scheme has a colon as well; the result keeps its colon,
  // ready to follow a host.
  const std::string port = server.base().substr(server.base().rfind(':'));
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* cause;
  };
  std::vector<Case> cases = {
      {"http package", [&] { publish("p", "http://127.0.0.1" + port + "/package"); }, "only HTTPS"},
      {"redirect to http",
       [&] {
         publish("p", server.base() + "/moved");
         serve("/moved", PeerResponse{302, "", {{"Location", "http://127.0.0.1" + port + "/package"}}});
       },
       "http"},
      {"tampered package",
       [&] {
         publish("p", server.base() + "/package");
         // One byte like the published package, so the length gives nothing away and the signature
         // has to.
         serve("/package", PeerResponse{200, "q"});
       },
       "does not match its contents"},
  };
  for (const auto& c : cases) {
    c.arrange();
    Updater u = updater();
    const json rid = {{"rid", u.check().value["rid"]}};
    // Taken after check(), which makes a request itself. A plain http package must be refused
    // without any further request.
    const int requests = server.requests();
    shell::Answer done = u.download(rid, [](const json&) {});
    ASSERT_TRUE(done.refused) << c.name;
    EXPECT_NE(done.value.get<std::string>().find(c.cause), std::string::npos) << c.name << ": " << done.value;
    if (std::string(c.name) == "http package") {
      EXPECT_EQ(server.requests(), requests);
    }
    // A failed download must leave nothing behind that install() would accept under this rid.
    EXPECT_TRUE(u.install(rid).refused) << c.name;
    EXPECT_EQ(read_text(program), "old program") << c.name;
  }
}

TEST_F(Downloads, AReleasedOrUnknownRidIsRefused) {
  publish("p", server.base() + "/package");
  Updater u = updater();
  const json rid = {{"rid", u.check().value["rid"]}};
  EXPECT_TRUE(u.install(rid).refused);  // not downloaded yet
  // Releasing ends the rid: the download after it is refused, and so is a second release.
  EXPECT_FALSE(u.release(rid).refused);
  EXPECT_TRUE(u.download(rid, [](const json&) {}).refused);
  EXPECT_TRUE(u.install({{"rid", 999}}).refused);
  EXPECT_TRUE(u.release(rid).refused);
}

// --- install

TEST(ReplaceExecutable, AnUnwritableFolderRefusesAndKeepsTheOldProgram) {
  TempDir dir;
  const fs::path program = dir.path / "velatrix";
  write_text(program, "old program");
  ::chmod(dir.path.c_str(), 0755);
  // A user who may not write the folder; root writes anywhere, so the check
  // runs as nobody in a child.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The exit code carries the result to the parent: 0 for a refusal, 1 if the program was
  // replaced, 2 if root's rights could not be given up. _exit leaves without running destructors,
  // so the child does not delete the folder the parent still checks.
  if (child == 0) {
    // The group goes first, since after setuid the process may no longer change it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    // Without root the test's user owns the folder, so its write permission is taken away instead.
    // The change is seen by the parent too, whose TempDir restores it.
    if (::geteuid() != 0) ::chmod(dir.path.c_str(), 0555);
    auto refusal = replace_executable(program, bytes_of("new program"));
    ::_exit(refusal ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read_text(program), "old program");
  // The program must be the only entry: a refused replacement leaves no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace velatrix::update
