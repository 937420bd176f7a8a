#include "net/http_client.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace velatrix::net {
namespace {

std::optional<std::string> environment(const char* name) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the program never changes its own environment
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

bool global_init() {
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ok;
}

struct Transfer {
  CURL* easy = nullptr;
  std::string body;
  std::size_t max_body = 0;
  bool too_long = false;
  char error[CURL_ERROR_SIZE] = {};
  HttpClient::Completion done;

  ~Transfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
  }
};

HttpResponse failure(std::string error) {
  HttpResponse response;
  response.error = std::move(error);
  return response;
}

size_t append_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (n > transfer->max_body - transfer->body.size()) {
    // Returning short makes curl fail the transfer; the partial body goes now.
    transfer->too_long = true;
    std::string().swap(transfer->body);
    return 0;
  }
  transfer->body.append(data, n);
  return n;
}

}  // namespace

HttpOptions HttpOptions::from_environment() {
  HttpOptions options;
  options.ca_file = environment("SSL_CERT_FILE");
  options.ca_dir = environment("SSL_CERT_DIR");
  return options;
}

class HttpClient::Driver {
 public:
  explicit Driver(HttpOptions options) : options_(std::move(options)) {
    if (!global_init()) throw HttpClientError("curl_global_init failed");
    multi_ = curl_multi_init();
    if (multi_ == nullptr) throw HttpClientError("curl_multi_init failed");
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    thread_ = std::thread([this] { loop(); });
  }

  ~Driver() {
    stopping_ = true;
    curl_multi_wakeup(multi_);
    thread_.join();
    for (Transfer* transfer : running_) {
      curl_multi_remove_handle(multi_, transfer->easy);
      delete transfer;
    }
    std::lock_guard lock(pending_lock_);
    for (Transfer* transfer : pending_) delete transfer;
    curl_multi_cleanup(multi_);
  }

  void get(const std::string& url, Completion done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->done = std::move(done);
    transfer->max_body = options_.max_body_bytes;
    transfer->easy = curl_easy_init();
    if (transfer->easy == nullptr) {
      transfer->done(failure("curl_easy_init failed"));
      return;
    }
    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.total_timeout.count()));
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    // Wait for a connection that can multiplex rather than opening another.
    curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options_.ca_file) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.ca_file->c_str());
    if (options_.ca_dir) curl_easy_setopt(easy, CURLOPT_CAPATH, options_.ca_dir->c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    {
      std::lock_guard lock(pending_lock_);
      pending_.push_back(transfer.release());
    }
    curl_multi_wakeup(multi_);
  }

 private:
  // The driver thread's edge: a completion that throws loses only its own
  // answer (its caller's Responder answers a dropped call), never the thread.
  static void complete(Transfer& transfer, HttpResponse response) {
    try {
      transfer.done(std::move(response));
    } catch (...) {
      std::fputs("velatrix: an HTTP completion failed\n", stderr);
    }
  }

  void loop() {
    while (!stopping_) {
      start_pending();
      int still_running = 0;
      curl_multi_perform(multi_, &still_running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void start_pending() {
    std::deque<Transfer*> starting;
    {
      std::lock_guard lock(pending_lock_);
      starting.swap(pending_);
    }
    for (Transfer* transfer : starting) {
      if (curl_multi_add_handle(multi_, transfer->easy) == CURLM_OK) {
        running_.insert(transfer);
      } else {
        std::unique_ptr<Transfer> failed(transfer);
        complete(*failed, failure("curl_multi_add_handle failed"));
      }
    }
  }

  void finish(CURL* easy, CURLcode result) {
    Transfer* raw = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
    std::unique_ptr<Transfer> transfer(raw);
    running_.erase(raw);
    curl_multi_remove_handle(multi_, easy);

    HttpResponse response;
    if (result == CURLE_OK) {
      response.answered = true;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
      response.body = std::move(transfer->body);
    } else if (transfer->too_long) {
      response.error = "the answer's body is longer than " + std::to_string(options_.max_body_bytes) + " bytes";
    } else {
      response.error = transfer->error[0] != '\0' ? transfer->error : curl_easy_strerror(result);
    }
    complete(*transfer, std::move(response));
  }

  HttpOptions options_;
  CURLM* multi_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::mutex pending_lock_;
  std::deque<Transfer*> pending_;
  std::unordered_set<Transfer*> running_;  // driver thread only
  std::thread thread_;
};

HttpClient::HttpClient(HttpOptions options) : driver_(std::make_unique<Driver>(std::move(options))) {}

HttpClient::~HttpClient() = default;

void HttpClient::get(const std::string& url, Completion done) { driver_->get(url, std::move(done)); }

}  // namespace velatrix::net
