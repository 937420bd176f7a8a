#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace velatrix::net {

// Outcome of one request. `answered` is false when no whole answer arrived
// (connection, TLS, time-out, or a body that could not be read to its end);
// `error` then holds the client's own description.
struct HttpResponse {
  bool answered = false;
  long status = 0;
  std::string body;
  std::string error;
};

struct HttpOptions {
  // Whole request: connecting, sending, headers and body.
  std::chrono::milliseconds total_timeout{10'000};
  // Trust anchors; unset means the system store. libcurl does not read
  // SSL_CERT_FILE / SSL_CERT_DIR itself, so `from_environment` does.
  std::optional<std::string> ca_file;
  std::optional<std::string> ca_dir;
  // Every body is buffered whole; a longer one fails the request (a book
  // answer is well under this).
  std::size_t max_body_bytes = std::size_t{16} * 1024 * 1024;

  static HttpOptions from_environment();
};

class HttpClientError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One process-wide client: a single driver thread runs a libcurl multi handle,
// so connections (HTTP/2 where the server offers it) are reused and any number
// of requests run at once. Certificate and host-name verification are always
// on; proxies come from the environment as libcurl reads them.
class HttpClient {
 public:
  using Completion = std::function<void(HttpResponse)>;

  // Throws HttpClientError when libcurl cannot be set up.
  explicit HttpClient(HttpOptions options = HttpOptions::from_environment());
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET; `done` runs once, on the driver thread, so it must be quick
  // and must not wait on anything.
  void get(const std::string& url, Completion done);

 private:
  class Driver;
  std::unique_ptr<Driver> driver_;
};

}  // namespace velatrix::net
