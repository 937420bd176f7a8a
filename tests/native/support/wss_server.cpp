/*
 * In normal mode, accepts TLS websocket connections on one background thread and starts a
 * coroutine for each, which does both handshakes and then hands a session to the test's script.
 * The session puts the texts it reads into a shared record, along with pongs and close codes, and
 * the record's mutex and condition variable let the test thread wait for them. Everything is set
 * up before the thread starts, and the destructor stops the io context before it joins.
 */
#include "wss_server.h"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <thread>
#include <utility>

#include "loopback.h"

namespace velatrix::test_support {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using boost::system::error_code;

void WssRecord::text(std::string t) {
  std::lock_guard lock(mutex_);
  texts_.push_back(std::move(t));
  changed_.notify_all();
}
void WssRecord::pong(std::string payload) {
  std::lock_guard lock(mutex_);
  pongs_.push_back(std::move(payload));
  changed_.notify_all();
}
void WssRecord::connection() {
  std::lock_guard lock(mutex_);
  ++connections_;
  changed_.notify_all();
}
void WssRecord::closed(int code) {
  std::lock_guard lock(mutex_);
  closes_.push_back(code);
  changed_.notify_all();
}
std::vector<std::string> WssRecord::texts() const {
  std::lock_guard lock(mutex_);
  return texts_;
}
std::vector<std::string> WssRecord::pongs() const {
  std::lock_guard lock(mutex_);
  return pongs_;
}
int WssRecord::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}
std::vector<int> WssRecord::closes() const {
  std::lock_guard lock(mutex_);
  return closes_;
}

// The condition calls the record's own getters, which lock the mutex, so the lock is let go around
// each call; holding it would deadlock. After the deadline the condition is checked one last time,
// and that answer is the result.
bool WssRecord::wait_for(const std::function<bool(const WssRecord&)>& condition,
                         std::chrono::milliseconds bound) const {
  // One fixed deadline, so that frequent changes cannot stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::unique_lock lock(mutex_);
  while (true) {
    lock.unlock();
    const bool ok = condition(*this);
    lock.lock();
    if (ok) return true;
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
      lock.unlock();
      return condition(*this);
    }
  }
}

bool WssRecord::wait_for_text(const std::string& text) const {
  return wait_for([&](const WssRecord& r) {
    const auto texts = r.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  });
}

namespace {

using Stream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

class Session : public WssSession, public std::enable_shared_from_this<Session> {
 public:
  Session(Stream ws, std::shared_ptr<WssRecord> record) : ws_(std::move(ws)), record_(std::move(record)) {}

  // Beast handles control frames inside a pending read, so pongs reach the record only while the
  // script or the background loop is reading.
  asio::awaitable<std::optional<std::string>> read() override {
    beast::flat_buffer buffer;
    error_code ec;
    co_await ws_.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      // Only a close frame makes an entry in closes_: a connection cut without one just ends the
      // read with nullopt.
      if (ec == websocket::error::closed) {
        record_->closed(ws_.reason().code == websocket::close_code::none ? -1 : ws_.reason().code);
      }
      co_return std::nullopt;
    }
    std::string text = beast::buffers_to_string(buffer.data());
    record_->text(text);
    co_return text;
  }

  // The text is taken by value, so it lives in the coroutine frame until the write is done. A
  // write error is dropped and the script goes on.
  asio::awaitable<void> send(std::string text) override {
    error_code ec;
    ws_.text(true);
    co_await ws_.async_write(asio::buffer(text), asio::redirect_error(asio::use_awaitable, ec));
  }

  // The payload may have at most 125 bytes, the websocket limit for control frames.
  asio::awaitable<void> ping(std::string payload) override {
    error_code ec;
    co_await ws_.async_ping(websocket::ping_data(payload.c_str()), asio::redirect_error(asio::use_awaitable, ec));
  }

  asio::awaitable<void> close(std::optional<std::pair<int, std::string>> status) override {
    error_code ec;
    websocket::close_reason reason;
    if (status) {
      reason.code = static_cast<std::uint16_t>(status->first);
      reason.reason = status->second.c_str();
    }
    co_await ws_.async_close(reason, asio::redirect_error(asio::use_awaitable, ec));
  }

  asio::awaitable<void> sleep_for(std::chrono::milliseconds duration) override {
    asio::steady_timer timer(ws_.get_executor(), duration);
    error_code ec;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }

  // The closure holds a shared_ptr, so the session and its socket outlive the script until a read
  // fails. A script must not call read() itself after this, as Beast allows one pending read per
  // stream.
  void read_in_background() override {
    asio::co_spawn(
        ws_.get_executor(),
        [self = shared_from_this()]() -> asio::awaitable<void> {
          for (;;) {
            auto text = co_await self->read();
            if (!text) break;
          }
        },
        asio::detached);
  }

  Stream ws_;
  std::shared_ptr<WssRecord> record_;
};

}  // namespace

struct WssServer::Impl {
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor acceptor{io};
  Script script;
  WssMode mode = WssMode::normal;
  std::chrono::milliseconds delay{0};
  std::shared_ptr<WssRecord> record;
  // Held so that the sockets stay open: in stall mode a client waits for an answer instead of
  // seeing a disconnect.
  std::vector<std::shared_ptr<tcp::socket>> stalled;
  std::thread thread;

  asio::awaitable<void> serve(tcp::socket socket) {
    Stream ws(std::move(socket), tls);
    error_code ec;
    if (delay.count() > 0) {
      asio::steady_timer pause(io, delay);
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
    co_await ws.next_layer().async_handshake(asio::ssl::stream_base::server,
                                             asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    co_await ws.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    auto session = std::make_shared<Session>(std::move(ws), record);
    std::weak_ptr<WssRecord> weak = record;
    session->ws_.control_callback([weak](websocket::frame_type kind, beast::string_view payload) {
      auto r = weak.lock();
      if (r && kind == websocket::frame_type::pong) r->pong(std::string(payload));
    });
    // Counted after both handshakes, whereas stall mode counts a connection as soon as TCP has
    // accepted it.
    record->connection();
    co_await script(*session);
  }

  asio::awaitable<void> accept_loop() {
    for (;;) {
      error_code ec;
      tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      if (mode == WssMode::stall_handshake) {
        record->connection();
        stalled.push_back(std::make_shared<tcp::socket>(std::move(socket)));
        continue;
      }
      // A coroutine of its own, so that a delayed or slow handshake does not hold up the next
      // accept.
      asio::co_spawn(io, serve(std::move(socket)), asio::detached);
    }
  }
};

WssServer::WssServer(const TestCertificates& certificates, Script script, WssMode mode, std::chrono::milliseconds delay)
    : impl_(std::make_shared<Impl>()), record_(std::make_shared<WssRecord>()) {
  impl_->script = std::move(script);
  impl_->mode = mode;
  impl_->delay = delay;
  impl_->record = record_;
  use_server_identity(impl_->tls, certificates);
  listen_on_loopback(impl_->acceptor);
  asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

// The join must come before impl_ is released, as the thread uses it through a raw pointer.
// Scripts still waiting are not resumed once the context has stopped.
WssServer::~WssServer() {
  impl_->io.stop();
  impl_->thread.join();
}

std::string WssServer::url() const {
  return "wss://127.0.0.1:" + std::to_string(impl_->acceptor.local_endpoint().port()) + "/ws/market";
}

// Port 0 lets the system pick a free port, and closing the acceptor gives it up again before the
// number is returned.
unsigned short closed_port() {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const unsigned short port = acceptor.local_endpoint().port();
  acceptor.close();
  return port;
}

}  // namespace velatrix::test_support
