// Start-up time of the terminal beside a bare WebKitGTK view, same run, same
// display: from just before the process is spawned to the first animation
// frame after the start page's scripts have run, as reported out of the page.
//
//   startup_probe <bare_view> <web dist folder> [runs]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "program.h"

using velatrix::testing::Program;
using velatrix::testing::VirtualDisplay;

namespace {

double now_epoch_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

double run_velatrix() {
  double start = now_epoch_ms();
  Program p({}, /*quiet=*/true);
  auto e = p.wait_event("first-frame", "main");
  return e["epoch_ms"].get<double>() - start;
}

double run_bare(const std::string& exe, const std::string& dist) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "velatrix-bare-XXXXXX").string();
  mkdtemp(tmpl.data());
  std::string data = "XDG_DATA_HOME=" + tmpl + "/data", cache = "XDG_CACHE_HOME=" + tmpl + "/cache";
  std::vector<std::string> env_store{data, cache, "NO_AT_BRIDGE=1"};
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("XDG_DATA_HOME=", 0) != 0 && v.rfind("XDG_CACHE_HOME=", 0) != 0) env_store.push_back(v);
  }
  std::vector<char*> envp;
  for (auto& v : env_store) envp.push_back(v.data());
  envp.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::string e = exe, d = dist;
  char* argv[] = {e.data(), d.data(), nullptr};
  double start = now_epoch_ms();
  pid_t pid;
  if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data()) != 0) return -1;
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  if (line.rfind("first-frame ", 0) != 0) return -1;
  return std::stod(line.substr(12)) - start;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_probe <bare_view> <web dist> [runs]\n");
    return 2;
  }
  int runs = argc > 3 ? std::atoi(argv[3]) : 10;
  VirtualDisplay display;
  run_velatrix();  // warm the file cache for both programs
  run_bare(argv[1], argv[2]);
  std::vector<double> ours, bare;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(run_velatrix());
    bare.push_back(run_bare(argv[1], argv[2]));
  }
  double m_ours = median(ours), m_bare = median(bare);
  std::printf("start-up to first frame after the main script, median of %d runs:\n", runs);
  std::printf("  velatrix     %8.1f ms\n", m_ours);
  std::printf("  bare WebKit  %8.1f ms\n", m_bare);
  std::printf("  ratio        %8.3f  (velatrix / bare)\n", m_ours / m_bare);
  return 0;
}
