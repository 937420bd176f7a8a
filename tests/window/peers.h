#pragma once
// The loopback peers of tests/peers (the exchange's services and the
// vendor's server) in a Node process of their own, for a window test: their
// endpoints and CA go to the program through its environment, and the test
// scripts and reads them through JSON lines.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "program.h"

namespace velatrix::testing {

class Peers {
 public:
  Peers() {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::string node = "node";
    std::string script = std::string(VELATRIX_SOURCE_DIR) + "/tests/peers/serve.mjs";
    char* argv[] = {node.data(), script.data(), nullptr};
    int rc = posix_spawnp(&pid_, "node", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    reader_ = LineReader(from_, "peers: timed out", "peers: the process ended");
    if (rc != 0) throw std::runtime_error("cannot start node");
    ready_ = next(std::chrono::steady_clock::now() + std::chrono::seconds(120));
    if (ready_.value("event", "") != "ready") throw std::runtime_error("peers: " + ready_.dump());
  }

  ~Peers() {
    close(to_);  // the peers stop when their input ends
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(50'000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(from_);
  }

  Peers(const Peers&) = delete;
  Peers& operator=(const Peers&) = delete;

  // Every endpoint on the peers, and their CA, as the program reads them.
  Environment program_environment() const {
    Environment env;
    for (const auto& [name, url] : ready_["endpoints"].items()) {
      env.emplace_back("VELATRIX_ENDPOINT_" + name, url.get<std::string>());
    }
    std::string ca = ready_["caFile"];
    env.emplace_back("VELATRIX_TEST_CA_FILE", ca);
    env.emplace_back("SSL_CERT_FILE", ca);  // the native clients' roots
    return env;
  }

  std::string endpoint(const std::string& name) const { return ready_["endpoints"].value(name, ""); }

  json request(json req) {
    req["id"] = ++last_id_;
    std::string line = req.dump() + "\n";
    if (write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      throw std::runtime_error("peers: write");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (true) {
      json m = next(until);
      if (m.value("id", 0) != last_id_) continue;
      if (m.contains("error")) throw std::runtime_error("peers: " + m["error"].dump());
      return m["value"];
    }
  }

  // What the peers saw: service, method, path, preflight, upgrade, origin.
  json requests() { return request({{"op", "requests"}}); }

  // The exchange's own requests by method and path, preflights aside, in the
  // order they came; `full` adds each one's headers and body.
  std::vector<json> exchange_requests(const std::string& method, const std::string& path, bool full = false) {
    std::vector<json> out;
    for (const auto& r : full ? request({{"op", "requests"}, {"full", true}}) : requests())
      if (r["service"] == "clob" && r["method"] == method && r["path"] == path && r["preflight"] == false)
        out.push_back(r);
    return out;
  }

  // A market of the exchange's version 2 with a tick of 0.01, its two tokens
  // each showing `book`.
  void lay_pair(const std::string& token, const std::string& opp, const std::string& cond, const json& book) {
    json market = {{"neg_risk", false}, {"tick", "0.01"}, {"condition_id", cond}, {"v", "v2"}};
    for (const auto& t : {token, opp}) {
      request({{"op", "setMarket"}, {"token", t}, {"market", market}});
      request({{"op", "setBook"}, {"token", t}, {"book", book}});
    }
  }

  // Ten levels a side around 0.42: bids 0.40 down to 0.31, asks 0.45 up to
  // 0.54, sizes 100 rising by 10 a level.
  static json ten_level_book() {
    json bids = json::array(), asks = json::array();
    for (int k = 0; k < 10; ++k) {
      bids.push_back({{"price", "0." + std::to_string(40 - k)}, {"size", std::to_string(100 + 10 * k)}});
      asks.push_back({{"price", "0." + std::to_string(45 + k)}, {"size", std::to_string(100 + 10 * k)}});
    }
    return {{"bids", bids}, {"asks", asks}, {"tick_size", "0.01"}, {"last_trade_price", "0.42"}};
  }

 private:
  json next(std::chrono::steady_clock::time_point until) {
    // A line that is not JSON is not ours: something else wrote on the output.
    while (true) {
      json m = json::parse(reader_.line(until), nullptr, false);
      if (!m.is_discarded()) return m;
    }
  }

  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  int last_id_ = 0;
  LineReader reader_;
  json ready_;
};

}  // namespace velatrix::testing
