/*
 * Builds one TLS context at most once, on a background thread through start or on the caller's
 * through get. Both go through the same once_flag, and the shared future carries the result or the
 * exception to each caller.
 */
#include "net/tls_context.h"

#include <utility>

#include "net/wss_endpoint.h"

namespace velatrix::net {

SharedTlsContext::SharedTlsContext(Make make)
    : make_(make ? std::move(make) : Make(tls_client_context)), ready_(made_.get_future().share()) {}

SharedTlsContext::~SharedTlsContext() { join(); }

void SharedTlsContext::start(Failed failed) {
  std::call_once(once_, [this, &failed] {
    std::lock_guard lock(thread_lock_);
    thread_ = std::thread([this, failed = std::move(failed)] { make(failed); });
  });
}

boost::asio::ssl::context& SharedTlsContext::get() {
  std::call_once(once_, [this] { make({}); });
  // The flag only shows that the thread was launched; this waits for its result.
  ready_.get();
  return *context_;
}

void SharedTlsContext::join() {
  std::lock_guard lock(thread_lock_);
  if (thread_.joinable()) thread_.join();
}

void SharedTlsContext::make(const Failed& failed) {
  try {
    // The context must be in place before the promise is set, since get dereferences it right
    // after.
    context_.emplace(make_());
    made_.set_value();
  } catch (const std::exception& e) {
    made_.set_exception(std::current_exception());
    if (failed) failed(e);
  } catch (...) {
    made_.set_exception(std::current_exception());
  }
}

}  // namespace velatrix::net
