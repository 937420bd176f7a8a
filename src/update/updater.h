#pragma once
// The shell's updater: checks the feed, downloads and verifies a package,
// installs it. Each offered update is held under a number (`rid`) until it
// is released; only verified bytes are kept, in memory.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/http_stream.h"
#include "shell/call.h"
#include "shell/context.h"
#include "update/feed.h"
#include "update/install.h"

namespace velatrix::update {

// The platform key this build reads from the feed.
inline constexpr std::string_view kPlatform = "linux-x86_64";

class Updater {
 public:
  using Fetch = std::function<std::optional<std::string>(const std::string& url, const net::StreamHandlers&)>;
  // One download event: {rid, event: "started", contentLength} (0 when
  // unknown), {rid, event: "progress", chunkLength}, {rid, event: "finished"}.
  using Progress = std::function<void(nlohmann::json)>;

  Updater(shell::UpdaterSettings settings, std::string running_version, std::unique_ptr<Installer> installer,
          Fetch fetch);

  // Each blocks for its network or disk work; the shell runs them on its worker.
  shell::Answer check();
  shell::Answer download(const nlohmann::json& args, const Progress& progress);
  shell::Answer install(const nlohmann::json& args);
  shell::Answer download_and_install(const nlohmann::json& args, const Progress& progress);
  shell::Answer release(const nlohmann::json& args);

  // Ends a running fetch within a second and refuses every later job; the
  // program stops the updater before its exit clean-up.
  void stop();

  // The fetch of the real network: a streaming HTTPS GET.
  static Fetch https_fetch(net::StreamOptions options);

 private:
  struct Held {
    Offer offer;
    std::shared_ptr<const std::vector<std::uint8_t>> verified;
  };
  std::optional<std::uint64_t> rid_of(const nlohmann::json& args) const;
  net::StreamHandlers stoppable(net::StreamHandlers handlers) const;

  shell::UpdaterSettings settings_;
  std::string running_;
  std::unique_ptr<Installer> installer_;
  Fetch fetch_;
  std::mutex mutex_;
  std::map<std::uint64_t, Held> held_;
  std::uint64_t next_rid_ = 1;
  std::atomic<bool> stopped_{false};
};

// Runs one job of the updater at the worker's edge: whatever it throws
// becomes the job's refusal.
shell::Answer guarded(const std::function<shell::Answer()>& job);

// One worker thread running posted jobs in order; joined on destruction. A
// job that throws ends only itself.
class Worker {
 public:
  Worker();
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  void post(std::function<void()> job);

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace velatrix::update
