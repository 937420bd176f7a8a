#include "net/runtime.h"

#include <algorithm>
#include <cstdio>

namespace velatrix::net {

Runtime::Runtime(unsigned workers) : work_(boost::asio::make_work_guard(context_)) {
  workers_.reserve(workers);
  for (unsigned i = 0; i < std::max(1u, workers); ++i) {
    workers_.emplace_back([this] { serve(); });
  }
}

Runtime::~Runtime() { stop(); }

void Runtime::stop() {
  work_.reset();
  context_.stop();
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

// A handler that throws loses its own work only: the worker says so (a
// fixed text: what the exception carries may hold a secret) and goes on.
void Runtime::serve() {
  for (;;) {
    try {
      context_.run();
      return;
    } catch (...) {
      std::fputs("velatrix: a task on the asynchronous runtime failed and was dropped\n", stderr);
    }
  }
}

unsigned Runtime::default_workers() { return std::clamp(std::thread::hardware_concurrency(), 2u, 4u); }

}  // namespace velatrix::net
