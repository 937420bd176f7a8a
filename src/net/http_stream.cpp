/*
 * Fetches one HTTPS body with a libcurl easy handle, on the calling thread. stream_get passes a
 * Transfer on its own stack to both callbacks: on_body enforces the size bound and hands bytes on,
 * on_progress polls for cancellation. Either stops curl through its return value and leaves its
 * cause in the Transfer, which stream_get reads before curl's own result code, since that code
 * can't tell these causes apart.
 */
#include "net/http_stream.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <memory>

namespace velatrix::net {
namespace {

// A variable that is set but empty counts as unset, so curl is not given an empty path as its
// trust anchors.
std::optional<std::string> environment(const char* name) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the program never changes its own environment
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

struct Transfer {
  CURL* easy = nullptr;
  const StreamHandlers* handlers = nullptr;
  std::size_t max_body = 0;
  std::size_t received = 0;
  bool started = false;
  bool too_long = false;
  std::optional<std::string> handler_failed;

  // False when the announced length is over the bound: nothing is started.
  bool start() {
    // Reached for each accepted chunk and once more after the transfer. The flag is set before the
    // handler runs, so a handler that throws is not called a second time.
    if (started) return true;
    started = true;
    // Curl reports -1 when the server announced no length; such a body is bounded only by the
    // running count in on_body.
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0 && static_cast<std::uint64_t>(length) > max_body) {
      too_long = true;
      return false;
    }
    if (handlers->start) handlers->start(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    return true;
  }
};

// No exception may cross curl's C frames: a throwing handler ends the transfer.
template <typename F>
bool guarded(Transfer& t, F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    t.handler_failed = e.what();
  } catch (...) {
    t.handler_failed = "unknown failure";
  }
  return false;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Subtracting cannot wrap because received never passes max_body, while adding n to it might.
  // With a bound of 10 and 8 received, 2 more bytes pass and 3 fail before the handler sees them.
  if (n > t->max_body - t->received) {
    t->too_long = true;
    return 0;
  }
  const bool taken = guarded(*t, [&] {
    if (!t->start()) return false;
    t->received += n;
    if (t->handlers->chunk) t->handlers->chunk(std::string_view(data, n));
    return true;
  });
  // Taking fewer bytes than offered makes curl end the transfer with a write error.
  return taken ? n : 0;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A throwing cancelled handler also yields false here, so curl reports the same abort for it as
  // for a real cancellation.
  const bool go_on = guarded(*t, [&] { return !(t->handlers->cancelled && t->handlers->cancelled()); });
  return go_on ? 0 : 1;
}

bool is_https(const std::string& url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  return true;
}

}  // namespace

StreamOptions StreamOptions::from_environment() {
  StreamOptions options;
  options.ca_file = environment("SSL_CERT_FILE");
  options.ca_dir = environment("SSL_CERT_DIR");
  return options;
}

std::optional<std::string> stream_get(const std::string& url, const StreamOptions& options,
                                      const StreamHandlers& handlers) {
  if (!is_https(url)) return "only HTTPS addresses are fetched: " + url;
  // Runs on the first call only, and concurrent first calls wait for it. A failure is remembered,
  // so later calls fail as well.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) return "curl_global_init failed";
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
  if (!easy) return "curl_easy_init failed";
  Transfer transfer;
  transfer.easy = easy.get();
  transfer.handlers = &handlers;
  transfer.max_body = options.max_body_bytes;
  char error[CURL_ERROR_SIZE] = {};

  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.max_redirects);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // Makes a status of 400 or above a curl error, so an error page is not delivered as the body.
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for time-outs, which would be unsafe in a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
  // A stall or a drip: under the minimum rate, on average, over the window.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, options.min_bytes_per_second));
  // Zero would switch the rate check off, so both values are raised to at least 1.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(options.rate_window.count())));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout.count()));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
  // Curl calls on_progress only when this is off.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  if (options.ca_file) curl_easy_setopt(e, CURLOPT_CAINFO, options.ca_file->c_str());
  if (options.ca_dir) curl_easy_setopt(e, CURLOPT_CAPATH, options.ca_dir->c_str());

  CURLcode code = curl_easy_perform(e);
  const std::string too_long = "the body is longer than " + std::to_string(options.max_body_bytes) + " bytes";
  if (transfer.too_long) return too_long;
  // Must come before the abort check: an exception thrown by cancelled would otherwise be reported
  // as a plain cancellation.
  if (transfer.handler_failed) return "the transfer was ended: " + *transfer.handler_failed;
  if (code == CURLE_ABORTED_BY_CALLBACK) return std::string("the transfer was cancelled");
  if (code != CURLE_OK) {
    std::string reason = error[0] != '\0' ? error : curl_easy_strerror(code);
    return reason;
  }
  // An empty body still starts and ends.
  if (!guarded(transfer, [&] { return transfer.start(); })) {
    return transfer.handler_failed ? "the transfer was ended: " + *transfer.handler_failed : too_long;
  }
  return std::nullopt;
}

}  // namespace velatrix::net
