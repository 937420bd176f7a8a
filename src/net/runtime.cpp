#include "net/runtime.h"

#include <algorithm>

namespace velatrix::net {

Runtime::Runtime(unsigned workers) : work_(boost::asio::make_work_guard(context_)) {
  workers_.reserve(workers);
  for (unsigned i = 0; i < std::max(1u, workers); ++i) {
    workers_.emplace_back([this] { context_.run(); });
  }
}

Runtime::~Runtime() {
  work_.reset();
  context_.stop();
  for (auto& worker : workers_) worker.join();
}

unsigned Runtime::default_workers() {
  return std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
}

}  // namespace velatrix::net
