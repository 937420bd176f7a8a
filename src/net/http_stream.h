#pragma once
// A streaming HTTPS GET for large bodies (update packages): the body is
// handed over chunk by chunk, redirects are followed to HTTPS addresses only,
// and the transfer is bounded by a total time and by a minimum rate over a
// window, so neither a stall nor a drip holds it for long.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velatrix::net {

struct StreamOptions {
  std::chrono::milliseconds connect_timeout{10'000};
  // The transfer fails when, over `rate_window`, fewer than
  // `min_bytes_per_second` arrive on average, and when it lasts longer than
  // `total_timeout`.
  std::chrono::seconds rate_window{30};
  long min_bytes_per_second = 1024;
  std::chrono::milliseconds total_timeout{std::chrono::hours(1)};
  // Also applied to the announced length, before any byte is handed over.
  std::size_t max_body_bytes = std::size_t{512} * 1024 * 1024;
  long max_redirects = 5;
  std::optional<std::string> ca_file;
  std::optional<std::string> ca_dir;

  // Trust anchors as HttpOptions::from_environment reads them.
  static StreamOptions from_environment();
};

struct StreamHandlers {
  // Once, before the first chunk: the announced length, or nothing.
  std::function<void(std::optional<std::uint64_t> length)> start;
  std::function<void(std::string_view chunk)> chunk;
  // Asked while the transfer runs (at least once a second, also while no
  // byte arrives): true ends it at once.
  std::function<bool()> cancelled;
};

// Nothing when the whole body arrived with a 2xx status, else the reason.
// Blocks the calling thread for the length of the transfer; an address that
// is not HTTPS is refused before any request. A handler that throws ends the
// transfer with the exception's text as the reason.
std::optional<std::string> stream_get(const std::string& url, const StreamOptions& options,
                                      const StreamHandlers& handlers);

}  // namespace velatrix::net
