#pragma once

#include <boost/asio/ssl/context.hpp>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace velatrix::net {

// The websocket connections' TLS client context, made once and shared. Making
// it reads the whole CA bundle (tens of milliseconds), which the program does
// on a thread of its own while its windows come up; a connection that needs
// the context before then waits for it.
class SharedTlsContext {
 public:
  using Make = std::function<boost::asio::ssl::context()>;
  using Failed = std::function<void(const std::exception&)>;

  // `make` defaults to tls_client_context: the verification every connection
  // has, whoever builds the context and whenever.
  explicit SharedTlsContext(Make make = {});
  ~SharedTlsContext();  // joins the building thread
  SharedTlsContext(const SharedTlsContext&) = delete;
  SharedTlsContext& operator=(const SharedTlsContext&) = delete;

  // Starts making the context on a thread of its own, unless it is made or
  // being made already. `failed` runs on that thread when making it throws.
  void start(Failed failed = {});

  // The context: waits for a start under way, or makes it on the calling
  // thread when nothing has started it. Throws what making it threw, to every
  // caller.
  boost::asio::ssl::context& get();

  // Waits for a start under way to end and joins its thread.
  void join();

 private:
  void make(const Failed& failed);

  Make make_;
  std::once_flag once_;
  std::promise<void> made_;
  std::shared_future<void> ready_;
  std::optional<boost::asio::ssl::context> context_;
  std::mutex thread_lock_;  // guards thread_
  std::thread thread_;
};

}  // namespace velatrix::net
