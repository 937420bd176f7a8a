#pragma once
// Runs the real `velatrix` executable (a test build) on a display of its own
// and talks to it through its test driver channel.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace velatrix::testing {

using nlohmann::json;

// Whole lines from a pipe or a socket, each waited for until a deadline;
// `timed_out` and `ended` are the errors thrown when it passes or the other
// end closes.
class LineReader {
 public:
  LineReader() = default;
  LineReader(int fd, std::string timed_out, std::string ended)
      : fd_(fd), timed_out_(std::move(timed_out)), ended_(std::move(ended)) {}

  std::string line(std::chrono::steady_clock::time_point until) {
    while (true) {
      auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) throw std::runtime_error(timed_out_);
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[65536];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) throw std::runtime_error(ended_);
      buffer_.append(buf, static_cast<size_t>(n));
    }
  }

 private:
  int fd_ = -1;
  std::string timed_out_, ended_;
  std::string buffer_;
};

// One Xvfb server for the whole test binary, on a free display number.
class VirtualDisplay {
 public:
  // A server that reports a display nobody can connect to is replaced: on a
  // busy machine with many servers coming and going, one may lose its socket.
  VirtualDisplay() {
    if (std::getenv("VELATRIX_TEST_KEEP_DISPLAY") && std::getenv("DISPLAY")) return;
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::string number = start();
      if (answers(number)) {
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return;
      }
      stop();
    }
    throw std::runtime_error("Xvfb took no connection on the display it reported");
  }
  ~VirtualDisplay() { stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

 private:
  std::string start() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start Xvfb");
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not report a display");
    return number;
  }

  // Whether a client can reach the display, by its file socket or its
  // abstract one (the two a local client tries), within five seconds.
  static bool answers(const std::string& number) {
    const std::string path = "/tmp/.X11-unix/X" + number;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      for (bool abstract : {false, true}) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        size_t offset = abstract ? 1 : 0;
        path.copy(addr.sun_path + offset, sizeof(addr.sun_path) - offset - 1);
        auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
        close(fd);
        if (ok) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
};

// Variables added to (or replacing those of) the program's environment.
using Environment = std::vector<std::pair<std::string, std::string>>;

class Program {
 public:
  // `quiet` sends the program's standard error to /dev/null; `log` (when
  // given, and not quiet) to that file, appended to.
  // `exe` is the program to start (the test build unless given).
  explicit Program(const std::filesystem::path& data_home = {}, bool quiet = false, const Environment& env = {},
                   const std::filesystem::path& exe_path = VELATRIX_EXE, const std::filesystem::path& log = {}) {
    owns_home_ = data_home.empty();
    home_ = owns_home_ ? make_temp_dir() : data_home;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) throw std::runtime_error("socketpair");
    fd_ = sv[0];
    reader_ = LineReader(fd_, "timed out waiting for the program", "the program ended");
    int child_fd = sv[1];

    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("XDG_DATA_HOME=", 0) == 0 || v.rfind("XDG_CACHE_HOME=", 0) == 0 ||
          v.rfind("VELATRIX_TEST_DRIVER_FD=", 0) == 0)
        continue;
      bool replaced = false;
      for (const auto& [name, value] : env) replaced = replaced || v.rfind(name + "=", 0) == 0;
      if (!replaced) env_store.push_back(v);
    }
    for (const auto& [name, value] : env) env_store.push_back(name + "=" + value);
    env_store.push_back("XDG_DATA_HOME=" + (home_ / "data").string());
    env_store.push_back("XDG_CACHE_HOME=" + (home_ / "cache").string());
    env_store.push_back("VELATRIX_TEST_DRIVER_FD=3");
    env_store.push_back("NO_AT_BRIDGE=1");
    std::vector<char*> envp;
    for (auto& v : env_store) envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, child_fd, 3);
    if (quiet) {
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    } else if (!log.empty()) {
      posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    }
    std::string exe = exe_path.string();
    char* argv[] = {exe.data(), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv, envp.data()) != 0) {
      throw std::runtime_error("cannot start " + exe);
    }
    posix_spawn_file_actions_destroy(&fa);
    close(child_fd);
  }

  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(fd_);
    std::error_code ec;
    if (owns_home_) std::filesystem::remove_all(home_, ec);
  }

  const std::filesystem::path& home() const { return home_; }
  pid_t pid() const { return pid_; }

  // Waits, at most `bound`, for the program to end by itself; true when it did.
  bool ended_within(std::chrono::milliseconds bound) {
    auto until = std::chrono::steady_clock::now() + bound;
    while (pid_ > 0) {
      if (waitpid(pid_, &exit_status_, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  // The status waitpid gave once ended_within saw the program end.
  int exit_status() const { return exit_status_; }

  // The program's resident memory, in kB (0 when it cannot be read).
  long resident_kb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
  }

  // Waits for an event the shell reported (events that came earlier are kept).
  json wait_event(const std::function<bool(const json&)>& match, int seconds = 60) {
    for (auto it = events_.begin(); it != events_.end(); ++it) {
      if (match(*it)) {
        json e = *it;
        events_.erase(it);
        return e;
      }
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (true) {
      json m = next(until);
      if (m.contains("event") && match(m)) return m;
      if (m.contains("event")) events_.push_back(m);
    }
  }

  json wait_event(const std::string& name, const std::string& label, int seconds = 60) {
    return wait_event([&](const json& e) { return e["event"] == name && e.value("label", "") == label; }, seconds);
  }

  json request(json req) {
    req["id"] = ++last_id_;
    std::string line = req.dump() + "\n";
    if (write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) throw std::runtime_error("write");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (true) {
      json m = next(until);
      if (m.contains("event")) {
        events_.push_back(m);
        continue;
      }
      if (m["id"] == last_id_) {
        if (m.contains("error")) throw std::runtime_error("driver: " + m["error"].get<std::string>());
        return m["value"];
      }
    }
  }

  // Runs `body` as an async function in the window's page and returns its value.
  json eval(const std::string& label, const std::string& body) {
    return request({{"op", "eval"}, {"label", label}, {"script", body}});
  }

  // Runs `body` where what it starts ends its window or the program (a close,
  // a restart). The page may be gone before its answer reaches the driver, and
  // WebKit then reports the lost answer as an unsupported result; the caller
  // proves the effect by the window's destruction or the program's end.
  void eval_ending(const std::string& label, const std::string& body) {
    try {
      eval(label, body);
    } catch (const std::runtime_error& e) {
      if (std::string(e.what()) != "driver: Unsupported result type") throw;
    }
  }

  // Real input through the window system's events: a click at the centre of
  // the first element matching `selector` (returns that centre), or keys
  // typed into it after focusing it.
  json click(const std::string& label, const std::string& selector) {
    return request({{"op", "click"}, {"label", label}, {"selector", selector}});
  }
  json type(const std::string& label, const std::string& selector, const std::string& text) {
    return request({{"op", "type"}, {"label", label}, {"selector", selector}, {"text", text}});
  }

  // Writes a PNG of the window's view to `path`; returns its width and height.
  json snapshot(const std::string& label, const std::filesystem::path& path) {
    return request({{"op", "snapshot"}, {"label", label}, {"path", path.string()}});
  }

  json geometry(const std::string& label) { return request({{"op", "geometry"}, {"label", label}}); }

  // Calls a shell command from the window's page, as the interface does
  // (`window.__velatrixShell.invoke`), and returns its answer. The command and
  // its arguments travel as JSON; a null `args` calls it without arguments.
  json invoke(const std::string& label, const std::string& command, const json& args = nullptr) {
    std::string call = "window.__velatrixShell.invoke(" + json(command).dump();
    if (!args.is_null()) call += ", " + args.dump();
    return eval(label, "return await " + call + ");");
  }

  // Evaluates `body` in the window's page every `every` until it returns a
  // value other than false, null or undefined, and returns that value; after
  // `bound` it fails with the last value seen.
  json wait_until(const std::string& label, const std::string& body,
                  std::chrono::milliseconds bound = std::chrono::seconds(20),
                  std::chrono::milliseconds every = std::chrono::milliseconds(50)) {
    auto until = std::chrono::steady_clock::now() + bound;
    json last;
    while (true) {
      last = eval(label, body);
      if (!last.is_null() && last != json(false)) return last;
      if (std::chrono::steady_clock::now() >= until) {
        throw std::runtime_error("condition not met in time: " + body.substr(0, 240) + "; last value: " + last.dump());
      }
      std::this_thread::sleep_for(every);
    }
  }

 private:
  static std::filesystem::path make_temp_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velatrix-window-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    return tmpl;
  }

  json next(std::chrono::steady_clock::time_point until) { return json::parse(reader_.line(until)); }

  std::filesystem::path home_;
  bool owns_home_ = false;
  pid_t pid_ = -1;
  int exit_status_ = -1;
  int fd_ = -1;
  int last_id_ = 0;
  LineReader reader_;
  std::vector<json> events_;
};

// The creation options the interface gives a ladder window: undecorated,
// resizable down to 150 × 40.
inline json ladder_window_options(const std::string& label, const std::string& url, const std::string& title, int width,
                                  int height, int x, int y) {
  return {{"label", label},       {"url", url},      {"title", title},  {"width", width},
          {"height", height},     {"minWidth", 150}, {"minHeight", 40}, {"resizable", true},
          {"decorations", false}, {"x", x},          {"y", y}};
}

// Reads `probe` every `every` until `holds` accepts what it read, and returns
// that; after `bound` it returns the last reading, for the caller's
// expectation to report.
template <typename Probe, typename Holds>
auto poll_until(Probe probe, Holds holds, std::chrono::milliseconds bound = std::chrono::seconds(10),
                std::chrono::milliseconds every = std::chrono::milliseconds(50)) -> decltype(probe()) {
  auto until = std::chrono::steady_clock::now() + bound;
  auto value = probe();
  while (!holds(value) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(every);
    value = probe();
  }
  return value;
}

}  // namespace velatrix::testing
