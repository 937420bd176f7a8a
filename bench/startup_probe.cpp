// Start-up time of the terminal beside a bare WebKitGTK view, same run, same
// display: from just before the process is spawned to the first animation
// frame after the start page's scripts have run, as reported out of the page.
// Then a ladder window's own start in the running terminal, against the
// loopback peers: from the main page's call that creates the window to the
// window's first frame, to the first animation frame with a ladder row drawn,
// and to the first with a level of the book in a row (the popup connects its
// book a moment after it mounts), beside the bare view's first frame of the
// same run.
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

#include "peers.h"
#include "program.h"

using velatrix::testing::json;
using velatrix::testing::Peers;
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

struct LadderStart {
  double first_frame_ms;
  double first_row_ms;
  double first_level_ms;
};

// A back or lay cell of a row that holds a level of the book.
constexpr const char* kLevelCell =
    ".gt-row [data-col='back']:not([data-empty]), .gt-row [data-col='lay']:not([data-empty])";

// One market on the peers, a terminal started on them, and `runs` ladder
// windows opened one after another, each closed before the next.
std::vector<LadderStart> run_ladders(int runs) {
  const std::string token = "5550000000000000900", opp = "5560000000000000900";
  const std::string cond = "0x" + std::string(60, '7') + "0900";
  Peers peers;
  peers.lay_pair(token, opp, cond, Peers::ten_level_book());
  Program p({}, true, peers.program_environment());
  p.wait_event("first-frame", "main");
  p.eval("main",
         "localStorage.setItem('velatrix_terms', JSON.stringify({ version: '2026-07-29', acceptedAt: Date.now() }));\n"
         "return null;");
  std::string url = "/ladder?token=" + token + "&opp=" + opp + "&cond=" + cond + "&popup=true&title=Start";
  std::vector<LadderStart> out;
  for (int i = 0; i < runs + 1; ++i) {
    std::string label = "ladder-start-" + std::to_string(i);
    double created = p.eval("main",
                            "const t = performance.timeOrigin + performance.now();\n"
                            "const r = await window.__velatrixShell.invoke('shell:window.create', { label: '" +
                                label + "', url: " + json(url).dump() +
                                ", width: 320, height: 700 });\n"
                                "if (r !== null) throw new Error(JSON.stringify(r));\nreturn t;")
                         .get<double>();
    double frame = p.wait_event("first-frame", label)["epoch_ms"].get<double>();
    // The first frames with a ladder row, and with a level of the book in a row: watched from the
    // window's first frame on, long before the lazily loaded ladder and its book arrive.
    json drawn =
        p.eval(label,
               "const frameAt = () => new Promise((r) => requestAnimationFrame(() => r(performance.timeOrigin + "
               "performance.now())));\n"
               "const first = (sel) => new Promise((resolve) => {\n"
               "  if (document.querySelector(sel)) return resolve({ at: null, late: true });\n"
               "  const o = new MutationObserver(() => { if (document.querySelector(sel)) { o.disconnect();\n"
               "    frameAt().then((at) => resolve({ at, late: false })); } });\n"
               "  o.observe(document, { childList: true, subtree: true, attributes: true }); });\n"
               "const [row, level] = await Promise.all([first('.gt-row'), first(" +
                   json(kLevelCell).dump() +
                   ")]);\n"
                   "return { row, level };");
    if (drawn["row"]["late"].get<bool>() || drawn["level"]["late"].get<bool>())
      std::fprintf(stderr, "startup_probe: %s drew its rows before it was watched\n", label.c_str());
    else if (i > 0)  // the first one warms the cache
      out.push_back(
          {frame - created, drawn["row"]["at"].get<double>() - created, drawn["level"]["at"].get<double>() - created});
    p.eval("main",
           "await window.__velatrixShell.invoke('shell:window.close', { label: '" + label + "' }); return null;");
    p.wait_event("window-destroyed", label);
  }
  return out;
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
  std::vector<double> frames, rows, levels;
  for (const auto& l : run_ladders(runs)) {
    frames.push_back(l.first_frame_ms);
    rows.push_back(l.first_row_ms);
    levels.push_back(l.first_level_ms);
  }
  double m_frame = median(frames), m_row = median(rows), m_level = median(levels);
  std::printf("a ladder window's own start, median of %d windows (from the call that creates it):\n", runs);
  std::printf("  first frame        %8.1f ms  (%.3f × the bare view's start to first frame)\n", m_frame,
              m_frame / m_bare);
  std::printf("  first ladder row   %8.1f ms  (%.3f × the bare view's start to first frame)\n", m_row, m_row / m_bare);
  std::printf("  first book level   %8.1f ms  (%.3f × the bare view's start to first frame)\n", m_level,
              m_level / m_bare);
  return 0;
}
