#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>  // before Boost.Asio, whose awaitable uses std::exchange without it
#include <vector>

#include "test_certificates.h"

namespace velatrix::test_support {

struct PeerRequest {
  std::string target;  // path and query as received
};

struct PeerResponse {
  PeerResponse() = default;
  PeerResponse(unsigned s, std::string b, std::vector<std::pair<std::string, std::string>> h = {})
      : status(s), body(std::move(b)), headers(std::move(h)) {}

  unsigned status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra fields ("Location", …)
  bool no_length = false;                                    // chunked: the body goes without a Content-Length
  // The Content-Length sent in place of the body's own; the connection
  // closes after the body when they differ.
  std::optional<std::string> announced_length;
  // When set, the body goes out at this many bytes a second, a tenth of it
  // every 100 ms, until it is all sent or the client goes.
  std::size_t drip_bytes_per_second = 0;
};

// An HTTPS/1.1 server on 127.0.0.1 (keep-alive, one coroutine per connection,
// one thread). The handler answers through `responder`, at once or later from
// any thread; never calling it leaves the request hanging.
class HttpsServer {
 public:
  using Responder = std::function<void(PeerResponse)>;
  using Handler = std::function<void(const PeerRequest&, Responder)>;

  HttpsServer(const TestCertificates& certificates, Handler handler);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  std::string base() const;  // "https://127.0.0.1:<port>"
  int requests() const { return requests_->load(); }
  int connections() const { return connections_->load(); }

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
  std::shared_ptr<std::atomic<int>> requests_;
  std::shared_ptr<std::atomic<int>> connections_;
};

}  // namespace velatrix::test_support
