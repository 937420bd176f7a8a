// The shared TLS context: made once whoever asks first, off the caller's
// thread when started, and a failure to make it reported to everyone.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/tls_context.h"
#include "net/wss_endpoint.h"

namespace velatrix::net {
namespace {

namespace asio = boost::asio;

TEST(SharedTlsContext, EveryCallerGetsTheOneContextStartedOrNot) {
  for (bool started : {true, false}) {
    SCOPED_TRACE(started ? "started" : "never started");
    std::atomic<int> made{0};
    std::promise<void> release;
    // The maker blocks on the gate, so the four callers below ask while the context is still being
    // made.
    SharedTlsContext tls([&made, gate = release.get_future().share()] {
      ++made;
      gate.wait();
      return tls_client_context();
    });
    if (started) tls.start();
    std::vector<std::future<SSL_CTX*>> callers;
    for (int i = 0; i < 4; ++i) {
      // The async policy is needed: a deferred call would report deferred, not timeout, in the
      // check below.
      callers.push_back(std::async(std::launch::async, [&tls] { return tls.get().native_handle(); }));
    }
    for (auto& c : callers) EXPECT_EQ(c.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    release.set_value();
    SSL_CTX* first = callers.front().get();
    // get() empties a future, so the first one is read once above and the loop starts at 1.
    for (std::size_t i = 1; i < callers.size(); ++i) EXPECT_EQ(callers[i].get(), first);
    EXPECT_EQ(tls.get().native_handle(), first);
    EXPECT_EQ(made, 1);
  }
}

TEST(SharedTlsContext, StartMakesItOffTheCallingThreadAndJoinWaitsForIt) {
  std::thread::id maker;
  SharedTlsContext tls([&maker] {
    // Makes it likely that join() is called while the maker is still at work.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    maker = std::this_thread::get_id();
    return tls_client_context();
  });
  tls.start();
  tls.start();  // once only
  tls.join();
  // A default id belongs to no thread, so this shows that the maker ran. maker is a plain
  // variable, read here only after join().
  EXPECT_NE(maker, std::thread::id{});
  EXPECT_NE(maker, std::this_thread::get_id());
  // Peers are verified, whichever thread made it.
  EXPECT_NE(SSL_CTX_get_verify_mode(tls.get().native_handle()) & SSL_VERIFY_PEER, 0);
}

TEST(SharedTlsContext, AFailureReachesTheStartersHandlerOnceAndEveryCaller) {
  std::atomic<int> made{0};
  std::vector<std::string> heard;
  SharedTlsContext tls([&made]() -> asio::ssl::context {
    ++made;
    throw std::runtime_error("no roots");
  });
  tls.start([&heard](const std::exception& e) { heard.emplace_back(e.what()); });
  // Both calls must see the same exception while made stays at 1: the failure is kept, not tried
  // again.
  for (int i = 0; i < 2; ++i) {
    try {
      tls.get();
      ADD_FAILURE() << "a context that failed was handed out";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "no roots");
    }
  }
  // The handler may run on another thread, so heard is read only after the join.
  tls.join();
  EXPECT_EQ(heard, std::vector<std::string>{"no roots"});
  EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace velatrix::net
