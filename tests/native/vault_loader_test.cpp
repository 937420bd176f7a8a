// The start-up read of the remembered vault entries: begun before on_setup,
// and the held commands opened on the event loop only once both the read has
// ended and on_setup has handed over, whichever of the two comes last.
#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "lib/vault_loader.h"

namespace velatrix {
namespace {

using namespace std::chrono_literals;

// Runs the default main context until `done` holds or two seconds pass.
bool iterate_until(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (!done() && std::chrono::steady_clock::now() < end) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(1ms);
  }
  return done();
}

TEST(VaultLoader, HeldCommandsOpenOnTheEventLoopAfterTheReadAndTheHandOverInEitherOrder) {
  for (bool read_ends_first : {true, false}) {
    SCOPED_TRACE(read_ends_first ? "read ends before on_setup" : "on_setup before the read ends");
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<bool> read{false};
    VaultLoader loader([&] {
      gate.wait();
      read = true;
    });
    loader.start();
    std::thread::id opened_on;
    bool opened = false;
    if (read_ends_first) {
      release.set_value();
      while (!read) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(20ms);  // the read's thread is done handing over nothing
    }
    loader.when_loaded([&] {
      EXPECT_TRUE(read.load());
      opened_on = std::this_thread::get_id();
      opened = true;
    });
    if (!read_ends_first) {
      std::this_thread::sleep_for(50ms);
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      EXPECT_FALSE(opened) << "commands opened before the entries were read";
      release.set_value();
    }
    // Never on the read's own thread, nor before the event loop runs.
    EXPECT_FALSE(opened);
    ASSERT_TRUE(iterate_until([&] { return opened; }));
    EXPECT_EQ(opened_on, std::this_thread::get_id());
    loader.join();
  }
}

TEST(VaultLoader, AReadThatThrowsStillOpensTheHeldCommands) {
  int reads = 0;
  VaultLoader loader([&] {
    ++reads;
    throw std::runtime_error("the secret service went away");
  });
  bool opened = false;
  loader.when_loaded([&] { opened = true; });  // on_setup begins the read when nothing has
  loader.start();                              // and it is read once
  EXPECT_TRUE(iterate_until([&] { return opened; }));
  loader.join();
  EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace velatrix
