// The real program's first start: an empty keyring of its own (the test runs
// inside run-in-keyring.sh) and an empty data directory. The main window opens
// on "/" and, with no key armed, the interface moves it on to "/settings".
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "program.h"

namespace velatrix::testing {
namespace {

// Waits until the page's path is `path`; returns the last path seen.
std::string wait_for_path(Program& program, const std::string& label, const std::string& path) {
  std::string seen;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    seen = program.eval(label, "return location.pathname;").get<std::string>();
    if (seen == path) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return seen;
}

TEST(FirstStart, MainWindowStartsOnHomeAndShowsSettings) {
  Program program;
  program.wait_event("first-frame", "main");

  EXPECT_EQ(wait_for_path(program, "main", "/settings"), "/settings");
  json r = program.eval("main", R"JS(
    const shell = window.__velatrixShell;
    const first = performance.getEntriesByType('navigation')[0];
    return {
      loadedOn: new URL(first.name).pathname,
      key: await shell.invoke('has_signing_key'),
      creds: await shell.invoke('has_l2_creds'),
      persisted: await shell.invoke('has_persisted_signing_key'),
      entries: history.length,
    };
  )JS");
  // The shell opens the start page itself; any path but the routes' own is
  // replaced by "/", which then decides.
  EXPECT_TRUE(r["loadedOn"] == "/" || r["loadedOn"] == "/index.html") << r["loadedOn"];
  EXPECT_EQ(r["key"], false);
  EXPECT_EQ(r["creds"], false);
  EXPECT_EQ(r["persisted"], false);
  // "/" was replaced, not kept behind "/settings".
  EXPECT_EQ(r["entries"], 1);
}

}  // namespace
}  // namespace velatrix::testing
