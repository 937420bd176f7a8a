#pragma once

// Boost.Asio's awaitable uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_certificates.h"

namespace velatrix::test_support {

// What the server saw, shared with the test thread.
class WssRecord {
 public:
  void text(std::string t);
  void pong(std::string payload);
  void connection();
  void closed(int code);  // close frame received from the client, -1 without status

  std::vector<std::string> texts() const;
  std::vector<std::string> pongs() const;
  int connections() const;
  std::vector<int> closes() const;

  // Waits until the server has received `text` (see wait_for).
  bool wait_for_text(const std::string& text) const;

  // Waits (bounded only to keep a broken test from hanging) until `condition`
  // holds for this record.
  bool wait_for(const std::function<bool(const WssRecord&)>& condition,
                std::chrono::milliseconds bound = std::chrono::seconds(20)) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> texts_;
  std::vector<std::string> pongs_;
  std::vector<int> closes_;
  int connections_ = 0;
};

// One accepted websocket connection, seen by a script.
class WssSession {
 public:
  virtual ~WssSession() = default;
  // Next text message, recorded; nothing when the client closed or failed.
  virtual boost::asio::awaitable<std::optional<std::string>> read() = 0;
  virtual boost::asio::awaitable<void> send(std::string text) = 0;
  virtual boost::asio::awaitable<void> ping(std::string payload) = 0;
  // With a code sends it and its reason; without, a close frame with no payload.
  virtual boost::asio::awaitable<void> close(std::optional<std::pair<int, std::string>> status) = 0;
  virtual boost::asio::awaitable<void> sleep_for(std::chrono::milliseconds duration) = 0;
  // Keeps reading (and recording) in the background until the client goes.
  virtual void read_in_background() = 0;
};

enum class WssMode {
  normal,
  stall_handshake,  // accept TCP and never answer the TLS handshake
};

// A TLS websocket server on 127.0.0.1 that runs `script` for every
// connection (one thread, coroutines). When the script returns, the socket is
// dropped without a close handshake, unless it reads on in the background.
class WssServer {
 public:
  using Script = std::function<boost::asio::awaitable<void>(WssSession&)>;

  // `delay` holds every accepted connection that long before its TLS handshake.
  WssServer(const TestCertificates& certificates, Script script, WssMode mode = WssMode::normal,
            std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  ~WssServer();
  WssServer(const WssServer&) = delete;
  WssServer& operator=(const WssServer&) = delete;

  std::string url() const;  // "wss://127.0.0.1:<port>/ws/market"
  const WssRecord& record() const { return *record_; }

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
  std::shared_ptr<WssRecord> record_;
};

// A port on 127.0.0.1 that nothing listens on.
unsigned short closed_port();

}  // namespace velatrix::test_support
