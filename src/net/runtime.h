#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <thread>
#include <vector>

namespace velatrix::net {

// The asynchronous runtime: one io_context served by a small pool of worker
// threads. Snapshot requests and the hub's connection tasks run here; nothing
// on these threads may touch a window directly.
class Runtime {
 public:
  explicit Runtime(unsigned workers = default_workers());
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  boost::asio::io_context& context() { return context_; }
  boost::asio::io_context::executor_type executor() { return context_.get_executor(); }

  static unsigned default_workers();

  // Stops the workers and joins them; nothing runs on the runtime afterwards.
  // Safe to call twice.
  void stop();

 private:
  void serve();

  boost::asio::io_context context_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::vector<std::thread> workers_;
};

}  // namespace velatrix::net
