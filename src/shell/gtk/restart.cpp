/*
 * Records the process's executable, arguments and environment, and later spawns a new process from
 * that record. Between the two, a caller can wait for children to end; that wait polls /proc and
 * matches parent ids, so it also sees children that a library started. The functions share no
 * state beyond the record passed to them.
 */
#include "shell/gtk/restart.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere in C++

namespace velatrix::shell::gtk {
namespace {

std::string read_file(const std::string& path) {
  // A file that cannot be opened reads as empty, so a process that ends during the scan is passed
  // over for want of a ')'.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// True when another process runs as a child of this one.
bool has_running_child() {
  const std::string self = std::to_string(::getpid());
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (comm) state ppid …"; the command name may hold spaces and parentheses.
    const std::string stat = read_file(entry.path().string() + "/stat");
    // The last ')' ends the name: in "42 (a) b) S 17 1" it is at 8, so the state is at 10 and the
    // parent's id starts at 12.
    auto close = stat.rfind(')');
    if (close == std::string::npos || close + 4 > stat.size()) continue;
    const char state = stat[close + 2];
    auto ppid_start = close + 4;
    auto ppid_end = stat.find(' ', ppid_start);
    // A zombie has already ended and only awaits reaping. The whole field is compared, so parent
    // 170 does not match 17.
    if (state != 'Z' && stat.compare(ppid_start, ppid_end - ppid_start, self) == 0) return true;
  }
  return false;
}

}  // namespace

StartUp StartUp::of_this_process() {
  StartUp s;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) s.executable = exe.string();
  const std::string cmdline = read_file("/proc/self/cmdline");
  // A NUL ends each argument, and an empty one still counts: "a", NUL, NUL, "b", NUL gives "a", ""
  // and "b".
  for (std::size_t at = 0; at < cmdline.size();) {
    auto end = cmdline.find('\0', at);
    if (end == std::string::npos) end = cmdline.size();
    s.arguments.push_back(cmdline.substr(at, end - at));
    at = end + 1;
  }
  if (s.arguments.empty()) s.arguments.push_back(s.executable);
  // The test driver's channel belongs to this process only.
  constexpr std::string_view kDriver = "VELATRIX_TEST_DRIVER_FD=";
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.substr(0, kDriver.size()) != kDriver) s.environment.emplace_back(entry);
  }
  return s;
}

bool wait_for_children(std::chrono::milliseconds bound, void (*pump)()) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (pump != nullptr) pump();
    // The look comes before the deadline check, so even a zero bound gets one look.
    if (!has_running_child()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::optional<std::string> spawn(const StartUp& s) {
  if (s.executable.empty()) return "cannot find the program to restart";
  // These arrays only borrow the strings of `s`; both lists must end in a null pointer.
  std::vector<char*> argv, envp;
  for (const auto& a : s.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : s.environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  // The path itself, never a shell or a search of PATH.
  int error = ::posix_spawn(&pid, s.executable.c_str(), nullptr, nullptr, argv.data(), envp.data());
  if (error != 0) return "cannot start the program again: " + std::error_code(error, std::generic_category()).message();
  return std::nullopt;
}

}  // namespace velatrix::shell::gtk
