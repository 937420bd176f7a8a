#pragma once
// A streaming HTTPS GET for large bodies (update packages): the body is
// handed over chunk by chunk, redirects are followed to HTTPS addresses only,
// and the time-out bounds a stall rather than the whole transfer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velatrix::net {

struct StreamOptions {
  std::chrono::milliseconds connect_timeout{10'000};
  // The transfer fails when no byte arrives for this long.
  std::chrono::milliseconds stall_timeout{30'000};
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
};

// Nothing when the whole body arrived with a 2xx status, else the reason.
// Blocks the calling thread for the length of the transfer; an address that
// is not HTTPS is refused before any request.
std::optional<std::string> stream_get(const std::string& url, const StreamOptions& options,
                                      const StreamHandlers& handlers);

}  // namespace velatrix::net
