// The real program updates itself: a copy of the test build in a folder of
// its own checks a feed on loopback HTTPS, downloads and verifies a package
// signed by minisign at test time, puts it in place of itself and restarts
// from that path. A tampered package changes nothing.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/prctl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "https_server.h"
#include "program.h"
#include "test_certificates.h"

namespace velatrix::testing {
namespace {

namespace fs = std::filesystem;
using test_support::HttpsServer;
using test_support::PeerRequest;
using test_support::PeerResponse;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string to_base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// The running copies of the program at `exe` among this process's children.
std::vector<pid_t> children_running(const fs::path& exe) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = read_bytes(entry.path() / "stat");
    auto close = stat.rfind(')');
    if (close == std::string::npos || stat[close + 2] == 'Z') continue;
    if (std::stol(stat.substr(close + 4)) != ::getpid()) continue;
    std::error_code ec;
    if (fs::read_symlink(entry.path() / "exe", ec) == exe) found.push_back(std::stoi(name));
  }
  return found;
}

class Update : public ::testing::Test {
 protected:
  fs::path dir = [] {
    std::string name = (fs::temp_directory_path() / "velatrix-update-XXXXXX").string();
    return fs::path(::mkdtemp(name.data()));
  }();
  fs::path installed = dir / "velatrix";
  std::string package;
  std::mutex mutex;
  std::string served_package;
  std::optional<PeerResponse> package_response;  // in place of served_package
  std::string feed;
  const test_support::TestCertificates& certificates = test_support::TestCertificates::for_process();
  HttpsServer server{certificates, [this](const PeerRequest& request, const HttpsServer::Responder& respond) {
                       std::lock_guard lock(mutex);
                       if (request.target == "/updates/latest.json") return respond(PeerResponse{200, feed});
                       if (request.target == "/package") {
                         return respond(package_response ? *package_response : PeerResponse{200, served_package});
                       }
                       respond(PeerResponse{404, "no"});
                     }};
  std::string pubkey;

  void SetUp() override {
    // The restarted program is this test's to stop once the old one is gone.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    fs::copy_file(VELATRIX_EXE, installed);
    fs::permissions(installed, fs::perms::owner_all);
    // The package: the same program with bytes of its own appended (an ELF
    // file runs the same), so that the test can tell the two files apart.
    package = read_bytes(installed) + "\nthe package of 0.1.27\n";
    const fs::path file = dir / "package", key = dir / "k.key", pub = dir / "k.pub";
    std::ofstream(file, std::ios::binary) << package;
    ASSERT_EQ(run("minisign -G -W -p '" + pub.string() + "' -s '" + key.string() + "'"), 0);
    ASSERT_EQ(run("minisign -S -s '" + key.string() + "' -m '" + file.string() + "' -t 'velatrix 0.1.27'"), 0);
    pubkey = to_base64(read_bytes(pub));
    nlohmann::json doc = {
        {"version", "0.1.27"},
        {"platforms",
         {{"linux-x86_64",
           {{"url", server.base() + "/package"}, {"signature", to_base64(read_bytes(file.string() + ".minisig"))}}}}}};
    feed = doc.dump();
    served_package = package;
  }

  void TearDown() override {
    for (pid_t pid : children_running(installed)) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  Environment environment() const {
    return {{"VELATRIX_ENDPOINT_UPDATE_FEED_URL", server.base() + "/updates/latest.json"},
            {"VELATRIX_TEST_UPDATE_PUBKEY", pubkey},
            {"SSL_CERT_FILE", certificates.ca_file().string()}};
  }
};

constexpr const char* kDownload = R"(
  const shell = window.__velatrixShell;
  const offer = await shell.invoke('shell:updater.check');
  let chunks = 0;
  shell.listen('shell:updater.download', (e) => { if (e.event === 'progress') chunks += 1; });
  try {
    await shell.invoke('shell:updater.download', { rid: offer.rid });
  } catch (e) {
    return { version: offer.version, refused: String(e) };
  }
  localStorage.setItem('velatrix-update-test', 'kept');
  await shell.invoke('shell:updater.install', { rid: offer.rid });
  return { version: offer.version, chunks };
)";

TEST_F(Update, InstallsTheVerifiedPackageInPlaceAndRestartsFromIt) {
  Program program({}, true, environment(), installed);
  program.wait_event("first-frame", "main");
  nlohmann::json done = program.eval("main", kDownload);
  ASSERT_EQ(done.value("version", ""), "0.1.27") << done;
  ASSERT_FALSE(done.contains("refused")) << done;
  EXPECT_GT(done.value("chunks", 0), 0);
  EXPECT_EQ(read_bytes(installed), package);
  EXPECT_EQ(fs::status(installed).permissions() & fs::perms::all, fs::perms::owner_all);

  const pid_t old = program.pid();
  program.eval_ending("main", "window.__velatrixShell.invoke('shell:process.restart'); return null;");
  ASSERT_TRUE(program.ended_within(std::chrono::seconds(30)));
  std::vector<pid_t> started;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((started = children_running(installed)).empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(started.size(), 1U);
  EXPECT_NE(started[0], old);
  // Started with the original environment, less the old process's driver channel.
  const std::string env = read_bytes("/proc/" + std::to_string(started[0]) + "/environ");
  EXPECT_EQ(env.find("VELATRIX_TEST_DRIVER_FD="), std::string::npos);
  EXPECT_NE(env.find("VELATRIX_TEST_UPDATE_PUBKEY="), std::string::npos);
  EXPECT_EQ(read_bytes(installed), package);
}

TEST_F(Update, ATamperedPackageLeavesTheProgramAsItWas) {
  {
    std::lock_guard lock(mutex);
    served_package = package + "!";
  }
  const std::string old_bytes = read_bytes(installed);
  Program program({}, true, environment(), installed);
  program.wait_event("first-frame", "main");
  nlohmann::json done = program.eval("main", kDownload);
  EXPECT_NE(done.value("refused", "").find("does not match its contents"), std::string::npos) << done;
  EXPECT_EQ(read_bytes(installed), old_bytes);
  EXPECT_EQ(program.eval("main", "return 1 + 1;"), 2);
}

// A package announcing 4 EiB: refused before anything is reserved, and the
// program lives on.
TEST_F(Update, AHugeAnnouncedLengthIsRefusedAndTheProgramLivesOn) {
  {
    std::lock_guard lock(mutex);
    package_response = PeerResponse{200, std::string(4096, 'p')};
    package_response->announced_length = "4611686018427387904";
  }
  Program program({}, true, environment(), installed);
  program.wait_event("first-frame", "main");
  nlohmann::json done = program.eval("main", kDownload);
  EXPECT_EQ(done.value("refused", ""), "could not download the update: the body is longer than 536870912 bytes")
      << done;
  EXPECT_EQ(program.eval("main", "return 1 + 1;"), 2);
}

// A feed under the size cap but 400,000 levels deep, in a key of its own or
// as its date: the check is refused, and the program lives on.
TEST_F(Update, ADeeplyNestedFeedIsRefusedAndTheProgramLivesOn) {
  Program program({}, true, environment(), installed);
  program.wait_event("first-frame", "main");
  for (const char* key : {"unknown", "pub_date"}) {
    SCOPED_TRACE(key);
    {
      std::lock_guard lock(mutex);
      std::string text = feed;
      text.pop_back();
      feed = text + ",\"" + key + "\":" + std::string(400'000, '[') + std::string(400'000, ']') + "}";
    }
    nlohmann::json r = program.eval("main", R"JS(
      try { return { ok: await window.__velatrixShell.invoke('shell:updater.check') }; } catch (e) { return { err: e }; }
    )JS");
    EXPECT_EQ(r, (nlohmann::json{{"err", "the update feed nests deeper than 64 levels"}}));
    {
      std::lock_guard lock(mutex);
      feed = feed.substr(0, feed.find(std::string(",\"") + key + "\":")) + "}";
    }
  }
  EXPECT_EQ(program.eval("main", "return 1 + 1;"), 2);
}

// While a package drips at 64 bytes a second, a check and the release of an
// offer answer at once; closing the program then ends the download and the
// program exits cleanly.
TEST_F(Update, ACheckAndAReleaseDoNotWaitBehindADripAndExitEndsIt) {
  {
    std::lock_guard lock(mutex);
    package_response = PeerResponse{200, package};
    package_response->drip_bytes_per_second = 64;
  }
  Program program({}, true, environment(), installed);
  program.wait_event("first-frame", "main");
  nlohmann::json r = program.eval("main", R"JS(
    const shell = window.__velatrixShell;
    const offer = await shell.invoke('shell:updater.check');
    let started = false;
    shell.listen('shell:updater.download', (e) => { if (e.event === 'started') started = true; });
    window.__dripping = shell.invoke('shell:updater.download', { rid: offer.rid }).then(() => 'done', (e) => String(e));
    while (!started) await new Promise((r) => setTimeout(r, 50));
    const t0 = performance.now();
    const again = await shell.invoke('shell:updater.check');
    const other = await shell.invoke('shell:updater.check');
    await shell.invoke('shell:resources.close', { rid: other.rid });
    return { version: again.version, ms: performance.now() - t0 };
  )JS");
  EXPECT_EQ(r.value("version", ""), "0.1.27") << r;
  EXPECT_LT(r.value("ms", 1e9), 5000) << r;

  // A window closing itself may lose its script's answer: the program's end is what is waited for.
  try {
    program.eval("main", "setTimeout(() => window.__velatrixShell.invoke('shell:window.close'), 100); return null;");
  } catch (const std::runtime_error&) {  // NOLINT(bugprone-empty-catch): the answer lost with the window
  }
  ASSERT_TRUE(program.ended_within(std::chrono::seconds(15)));
  EXPECT_TRUE(WIFEXITED(program.exit_status()) && WEXITSTATUS(program.exit_status()) == 0) << program.exit_status();
}

}  // namespace
}  // namespace velatrix::testing
