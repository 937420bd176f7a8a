#pragma once
// Debian's openbox on the test's own display, for window tests that need a
// window manager (resize and move drags, window states), and the X tools the
// tests read and drive it with.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace velatrix::testing {

// Runs a command (no shell) and returns what it wrote on its output.
inline std::string run_tool(std::vector<std::string> args) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    throw std::runtime_error("cannot run " + args[0]);
  }
  std::string text;
  std::array<char, 4096> buf;
  ssize_t n;
  while ((n = read(out[0], buf.data(), buf.size())) > 0) text.append(buf.data(), static_cast<size_t>(n));
  close(out[0]);
  waitpid(pid, nullptr, 0);
  return text;
}

class WindowManager {
 public:
  // Openbox is started again when it exits before naming itself: on a busy
  // machine it can fail to open a display that answers a moment later.
  WindowManager() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string last = "openbox did not start";
    while (std::chrono::steady_clock::now() < until) {
      spawn();
      while (std::chrono::steady_clock::now() < until) {
        if (run_tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos) return;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          last = "openbox exited at start (status " + std::to_string(status) + ")";
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    stop();
    throw std::runtime_error(last);
  }
  ~WindowManager() { stop(); }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  void spawn() {
    std::string exe = "openbox";
    std::string flag = "--sm-disable";
    char* argv[] = {exe.data(), flag.data(), nullptr};
    if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, argv, environ) != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start openbox");
    }
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
};

// The pointer, through XTest.
inline void pointer(const std::vector<std::string>& steps) {
  std::vector<std::string> args{"xdotool"};
  args.insert(args.end(), steps.begin(), steps.end());
  run_tool(args);
}

inline std::string window_property(unsigned long xid, const std::string& property) {
  return run_tool({"xprop", "-id", std::to_string(xid), property});
}

}  // namespace velatrix::testing
