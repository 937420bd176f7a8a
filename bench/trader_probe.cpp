// Two measurements of the real program against the loopback peers, each
// beside a reference taken in the same run:
//
//  click: from the click event on a back row of a ladder to the signed
//    order's arrival at the exchange peer, over warm clicks, beside a plain
//    fetch POST of an equal body from the same page to the same peer, and
//    from a click on a resting order's cancel button to its DELETE at the
//    peer, beside a plain fetch DELETE of the same body;
//  ladders: 1, 4 and 8 ladder windows, each on its own market with a stream
//    of price changes, the whole process tree's resident memory and each
//    window's frame intervals and its web process's processor share, beside
//    as many reference pages (bench/reference_ladder.html in bare views, the
//    same rows from the same streams with plain DOM updates) for frames and
//    processor, and as many bare WebKitGTK views of a static page
//    (bare_view --static) for memory, as RSS and as Pss;
//  memory: the ladders' and bare views' memory alone, with one web process
//    of each by kind of mapping, to see where a ladder's extra memory lies;
//  soak: one ladder window, then one reference page, each on a long
//    stream, its web process's Pss every ten seconds, to see whether the
//    memory settles.
//
// BARE_VIEW_PAINT and BARE_VIEW_DRAW in the environment reach the bare views
// (see bare_view): the reference painted without the GL compositor, and its
// rows written once per animation frame.
//
//   trader_probe <bare_view> [clicks, or the soak's seconds] [mode]

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "peers.h"
#include "program.h"

using velatrix::testing::json;
using velatrix::testing::Peers;
using velatrix::testing::Program;
using velatrix::testing::VirtualDisplay;

namespace {

const std::string kKey = "0x8b3a350cf5c34c9194ca85829a2df0ec3153be0318b5e2d3348e872092edffba";

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  auto i = static_cast<size_t>(std::lround(q * static_cast<double>(v.size() - 1)));
  return v[std::min(i, v.size() - 1)];
}

// Resident memory of a process and all its descendants, in kB.
long tree_rss_kb(pid_t root) {
  std::map<pid_t, pid_t> parent;
  std::map<pid_t, long> rss;
  DIR* d = opendir("/proc");
  while (dirent* e = d ? readdir(d) : nullptr) {
    pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream status("/proc/" + std::string(e->d_name) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("PPid:", 0) == 0) parent[pid] = std::stoi(line.substr(5));
      if (line.rfind("VmRSS:", 0) == 0) rss[pid] = std::stol(line.substr(6));
    }
  }
  if (d) closedir(d);
  long total = 0;
  for (const auto& [pid, kb] : rss) {
    for (pid_t p = pid; p > 1; p = parent.count(p) ? parent[p] : 0) {
      if (p == root) {
        total += kb;
        break;
      }
    }
  }
  return total;
}

// Proportional set size of a process and all its descendants, in kB: each
// shared page counted once over the processes that map it, unlike RSS.
long tree_pss_kb(pid_t root) {
  std::map<pid_t, pid_t> parent;
  DIR* d = opendir("/proc");
  std::vector<pid_t> pids;
  while (dirent* e = d ? readdir(d) : nullptr) {
    pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream status("/proc/" + std::string(e->d_name) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("PPid:", 0) == 0) parent[pid] = std::stoi(line.substr(5));
    pids.push_back(pid);
  }
  if (d) closedir(d);
  long total = 0;
  for (pid_t pid : pids) {
    bool ours = false;
    for (pid_t p = pid; p > 1 && !ours; p = parent.count(p) ? parent[p] : 0) ours = p == root;
    if (!ours) continue;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
      if (line.rfind("Pss:", 0) == 0) total += std::stol(line.substr(4));
  }
  return total;
}

std::string load_average() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

std::string token_of(int i) { return "5550000000000000" + std::to_string(1000 + i); }
std::string opp_of(int i) { return "5560000000000000" + std::to_string(1000 + i); }
std::string cond_of(int i) {
  std::string hex = std::to_string(1000 + i);
  return "0x" + std::string(64 - hex.size(), '7') + hex;
}

void add_market(Peers& peers, int i) { peers.lay_pair(token_of(i), opp_of(i), cond_of(i), Peers::ten_level_book()); }

// Key and credentials armed for the session, terms accepted, single-tick rows.
void arm(Program& p, Peers& peers) {
  json who = peers.request({{"op", "profileOfKey"}, {"key", kKey}});
  json creds = {{"apiKey", "bench-key"},
                {"secret", "c2VjcmV0LWJlbmNoLXNlY3JldC1iZW5jaA=="},
                {"passphrase", "bench-pass"},
                {"address", who["signer"]}};
  peers.request({{"op", "setApiKey"}, {"address", who["signer"]}, {"key", creds}});
  json l2 = {{"key", creds["apiKey"]},
             {"secret", creds["secret"]},
             {"passphrase", creds["passphrase"]},
             {"funder", who["wallet"]},
             {"signatureType", 1}};
  p.eval("main",
         "localStorage.setItem('velatrix_terms', JSON.stringify({ version: '2026-07-29', acceptedAt: Date.now() }));\n"
         "localStorage.setItem('velatrix_ladder_layout', JSON.stringify({ groupTicks: false }));\n"
         "const shell = window.__velatrixShell;\n"
         "await shell.invoke('arm_signing_key', { key: " +
             json(kKey).dump() + ", remember: false });\nawait shell.invoke('arm_l2_creds', { creds: " +
             json(l2.dump()).dump() + ", remember: false });\nreturn null;");
}

std::string open_ladder(Program& p, int i) {
  std::string label = "ladder-bench-" + std::to_string(i);
  std::string url = "/ladder?token=" + token_of(i) + "&opp=" + opp_of(i) + "&cond=" + cond_of(i) +
                    "&popup=true&title=Bench%20" + std::to_string(i);
  json r = p.eval("main", "return await window.__velatrixShell.invoke('shell:window.create', { label: '" + label +
                              "', url: " + json(url).dump() + ", width: 320, height: 700 });");
  if (!r.is_null()) throw std::runtime_error("window.create: " + r.dump());
  p.wait_until(label, "return document.querySelectorAll('.gt-row').length > 0;", std::chrono::seconds(60));
  // Centred on the book: the rows near the best prices are drawn.
  p.wait_until(label, "return document.querySelector('.gt-colhdr [data-col=odd]') !== null;");
  p.click(label, ".gt-colhdr [data-col=odd]");
  p.wait_until(label,
               "return document.querySelector('.gt-row[data-price=\"0.4\"] [data-col=back]')?.textContent || null;",
               std::chrono::seconds(30));
  return label;
}

std::vector<json> order_posts(Peers& peers) { return peers.exchange_requests("POST", "/order", true); }
std::vector<json> order_deletes(Peers& peers) { return peers.exchange_requests("DELETE", "/order", true); }

// The same body with the same headers (the level-2 set, as the peer received them) from the same page
// to the same peer, by a plain fetch; returns when the page handed it over.
double plain_replay(Program& p, Peers& peers, const std::string& ladder, const json& request, const char* method) {
  json headers = json::object();
  for (const auto& [k, v] : request["headers"].items())
    if (k.rfind("poly_", 0) == 0 || k == "content-type") headers[k] = v;
  std::string body = request["body"];
  return p
      .eval(ladder,
            "window.__plain = true; const t = performance.timeOrigin + performance.now();\n"
            "await fetch(" +
                json(peers.endpoint("CLOB_REST_URL") + "/order").dump() + ", { method: '" + method +
                "', headers: " + headers.dump() + ", body: " + json(body).dump() +
                " }).catch(() => null);\nwindow.__plain = false;\nreturn t;")
      .get<double>();
}

// A click on the cancel button of the first resting order in the orders list, to the DELETE at the
// exchange peer, beside a plain `fetch` DELETE of the same body with the same headers from the same page.
void cancel_clicks(Program& p, Peers& peers, const std::string& ladder, int count) {
  const std::string sel = ".gt-listrow[data-order] button";
  std::vector<double> cancel_ms, plain_ms, own_ms;
  for (int i = 0; i < count + 2; ++i) {
    size_t before = order_deletes(peers).size();
    // Clicked once the button is in view, is the element under its centre and stays put for two frames.
    p.wait_until(ladder,
                 "const b = document.querySelector(" + json(sel).dump() +
                     "); if (!b) return null; b.scrollIntoView({ block: 'nearest' });\n"
                     "const at = () => JSON.stringify(b.getBoundingClientRect()); const before = at();\n"
                     "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));\n"
                     "const r = b.getBoundingClientRect();\n"
                     "return at() === before && b.contains(document.elementFromPoint(r.x + r.width / 2, "
                     "r.y + r.height / 2));",
                 std::chrono::seconds(30));
    p.click(ladder, sel);
    std::vector<json> deletes;
    for (int k = 0; k < 300 && (deletes = order_deletes(peers)).size() == before; ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (deletes.size() == before)
      throw std::runtime_error("no cancellation arrived after cancel click " + std::to_string(i));
    double down = p.eval(ladder, "return window.__downs.at(-1);").get<double>();
    double at = deletes.back()["at"].get<double>();
    json handed = p.eval(ladder, "return window.__fetches.filter(([, m]) => m === 'DELETE').at(-1)?.[0] ?? null;");
    double sent = plain_replay(p, peers, ladder, deletes.back(), "DELETE");
    double plain_at = order_deletes(peers).back()["at"].get<double>();
    if (i >= 2) {  // the first cancellations warm the path
      cancel_ms.push_back(at - down);
      plain_ms.push_back(plain_at - sent);
      if (handed.is_number()) own_ms.push_back(handed.get<double>() - down);
    }
    // The list drops the cancelled order before the next one is clicked.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  double cm = percentile(cancel_ms, 0.5), cp = percentile(cancel_ms, 0.95);
  double pm = percentile(plain_ms, 0.5), pp = percentile(plain_ms, 0.95);
  std::printf("cancel click to DELETE at the peer over %d cancellations: median %.1f ms, p95 %.1f ms\n", count, cm, cp);
  std::printf("page's own work on a cancellation (press to the DELETE handed to fetch): median %.1f ms, p95 %.1f ms\n",
              percentile(own_ms, 0.5), percentile(own_ms, 0.95));
  std::printf("plain fetch DELETE, same headers: median %.1f ms, p95 %.1f ms\n", pm, pp);
  std::printf("ratio (cancellation / plain): median %.2f, p95 %.2f\n", pm > 0 ? cm / pm : 0, pp > 0 ? cp / pp : 0);
}

void click_to_order(int clicks, int preflight_max_age) {
  Peers peers;
  peers.request({{"op", "preflightMaxAge"}, {"seconds", preflight_max_age}});
  add_market(peers, 0);
  Program p({}, true, peers.program_environment());
  p.wait_event("first-frame", "main");
  arm(p, peers);
  std::string ladder = open_ladder(p, 0);
  // Warm: the signing context, the clock and the market's meta are in before the first measured click.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  p.eval(ladder,
         "window.__downs = [];\n"
         // The press's time stamp, and when the page's first listener had it: the gap is the event's way
         // through the web engine (a move and its answer first), before any of the page's own code.
         "window.__listened = [];\n"
         "addEventListener('mousedown', (e) => { window.__downs.push(performance.timeOrigin + e.timeStamp);\n"
         "  window.__listened.push(performance.timeOrigin + performance.now()); }, true);\n"
         // The moment the page hands the order to fetch: the end of its own work.
         "window.__handed = []; window.__fetches = []; const fetch0 = window.fetch;\n"
         "window.fetch = function (input, init) {\n"
         "  const url = typeof input === 'string' ? input : input.url;\n"
         "  const method = init?.method ?? input.method ?? 'GET';\n"
         "  const t = performance.timeOrigin + performance.now();\n"
         "  if (!window.__plain) window.__fetches.push([t, method, url]);\n"
         "  if (/\\/order$/.test(url) && method === 'POST' && !window.__plain) window.__handed.push(t);\n"
         "  return fetch0.apply(this, arguments);\n"
         "};\n"
         "return null;");
  std::vector<double> order_ms, plain_ms, own_rested_ms, own_moved_ms, listener_rested_ms, listener_moved_ms;
  int others = 0;
  std::map<std::string, int> other_paths;
  int missed = 0;
  int in_path = 0, in_path_before_listener = 0;
  std::map<std::string, int> in_path_urls;
  // The two best bid rows in turn (a resting order at a price does not stop another there).
  const char* prices[] = {"0.4", "0.39"};
  for (int i = 0; i < clicks + 5; ++i) {
    size_t before = order_posts(peers).size();
    std::string sel = std::string(".gt-row[data-price=\"") + prices[i % 2] + "\"] [data-col=\"back\"]";
    // Clicked where the row is once it stays put for two frames; a click the
    // page did not take (a row that moved under it) is tried again, and counted.
    std::vector<json> posts;
    // Every other pair of clicks finds the pointer already resting on the cell, as a trader's hand
    // does before pressing; the others move it there with the press.
    bool rested = i % 4 < 2;
    for (int attempt = 0; attempt < 3 && posts.size() <= before; ++attempt) {
      if (attempt > 0) ++missed;
      if (rested) p.request({{"op", "hover"}, {"label", ladder}, {"selector", sel}});
      p.wait_until(ladder, "const el = document.querySelector(" + json(sel).dump() +
                               "); if (!el) return null;\n"
                               "const at = () => JSON.stringify(el.getBoundingClientRect()); const before = at();\n"
                               "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));\n"
                               "return at() === before;");
      p.click(ladder, sel);
      posts.clear();
      for (int k = 0; k < 300 && (posts = order_posts(peers)).size() == before; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (posts.size() == before) {
      p.eval(ladder,
             "window.__copied = []; if (navigator.clipboard) navigator.clipboard.writeText = async (t) => { "
             "window.__copied.push(t); }; return null;");
      p.click(ladder, "[data-btn=copy]");
      std::this_thread::sleep_for(std::chrono::seconds(1));
      std::fprintf(stderr, "%s\n",
                   p.eval(ladder, "return (window.__copied[0] ?? '').slice(-6000);").get<std::string>().c_str());
    }
    if (posts.size() == before)
      throw std::runtime_error(
          "no order arrived after click " + std::to_string(i) + " on " + sel + "; the ladder shows: " +
          p.eval(ladder, "return [window.__downs.length, document.body.innerText.slice(0, 600)];").dump());
    double down = p.eval(ladder, "return window.__downs.at(-1);").get<double>();
    double listened = p.eval(ladder, "return window.__listened.at(-1);").get<double>();
    json handed = p.eval(ladder, "return window.__handed.at(-1) ?? null;");
    double at = posts.back()["at"].get<double>();
    // Any request between the press and the order's arrival but the order and its preflight.
    int extra = 0;
    for (const auto& r : peers.request({{"op", "requests"}})) {
      double t = r["at"].get<double>();
      if (t < down || t > at) continue;
      if (r["service"] == "clob" && r["path"] == "/order") continue;
      if (i >= 5)
        ++other_paths[r["service"].get<std::string>() + " " + r["method"].get<std::string>() + " " +
                      r["path"].get<std::string>() + (r["preflight"].get<bool>() ? " (preflight)" : "")];
      ++extra;
    }
    // What the page itself handed to fetch between the press and the order: nothing else may be there.
    if (handed.is_number() && i >= 5) {
      json path_fetches = p.eval(ladder, "return window.__fetches.filter(([t]) => t >= " + json(down).dump() +
                                             " && t < " + json(handed.get<double>()).dump() + ");");
      for (const auto& f : path_fetches) {
        ++in_path;
        // Handed over before the page's first listener had the press: the page could not know of the click yet.
        if (f[0].get<double>() < listened) ++in_path_before_listener;
        ++in_path_urls[f[1].get<std::string>() + " " + f[2].get<std::string>()];
      }
    }
    double sent = plain_replay(p, peers, ladder, posts.back(), "POST");
    std::vector<json> after = order_posts(peers);
    double plain_at = after.back()["at"].get<double>();
    if (i >= 5) {  // the first clicks warm the page
      order_ms.push_back(at - down);
      plain_ms.push_back(plain_at - sent);
      if (handed.is_number()) {
        (rested ? own_rested_ms : own_moved_ms).push_back(handed.get<double>() - down);
        (rested ? listener_rested_ms : listener_moved_ms).push_back(handed.get<double>() - listened);
      }
      others += extra;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Each request a lone click causes, before and after its order: clicks far enough apart that the
  // readings prescribed after an acknowledgement (the last 6 s after it) all fall within their own click's span.
  std::vector<std::string> timeline;
  for (int k = 0; k < 2; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(6500));
    size_t before = order_posts(peers).size();
    std::string sel = std::string(".gt-row[data-price=\"") + prices[k % 2] + "\"] [data-col=\"back\"]";
    p.wait_until(ladder, "return document.querySelector(" + json(sel).dump() + ") !== null;");
    p.click(ladder, sel);
    for (int n = 0; n < 300 && order_posts(peers).size() == before; ++n)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    double down = p.eval(ladder, "return window.__downs.at(-1);").get<double>();
    std::this_thread::sleep_for(std::chrono::milliseconds(7000));
    std::vector<json> posts = order_posts(peers);
    double at = posts.size() > before ? posts.back()["at"].get<double>() : down;
    timeline.push_back("lone click " + std::to_string(k + 1) + " (times from the press; the order arrived at +" +
                       std::to_string(static_cast<int>(std::lround(at - down))) + " ms):");
    for (const auto& r : peers.request({{"op", "requests"}})) {
      double t = r["at"].get<double>();
      if (t < down - 1 || t > down + 7000) continue;
      char line[256];
      std::snprintf(line, sizeof line, "  %+7.0f ms  %s %s %s%s%s", t - down, r["service"].get<std::string>().c_str(),
                    r["method"].get<std::string>().c_str(), r["path"].get<std::string>().c_str(),
                    r["preflight"].get<bool>() ? " (preflight)" : "", t < at ? "  [before the order]" : "");
      timeline.push_back(line);
    }
  }
  double om = percentile(order_ms, 0.5), op = percentile(order_ms, 0.95);
  double pm = percentile(plain_ms, 0.5), pp = percentile(plain_ms, 0.95);
  std::printf("preflight Access-Control-Max-Age %d s; load average %s\n", preflight_max_age, load_average().c_str());
  std::printf("click-to-order over %d clicks (%d clicks tried again): median %.1f ms, p95 %.1f ms\n", clicks, missed,
              om, op);
  std::printf(
      "page's own work (mouse-down to the order handed to fetch), pointer resting on the cell: median %.1f ms, "
      "p95 %.1f ms (%zu clicks)\n",
      percentile(own_rested_ms, 0.5), percentile(own_rested_ms, 0.95), own_rested_ms.size());
  std::printf("page's own work, pointer moved onto the cell with the press: median %.1f ms, p95 %.1f ms (%zu clicks)\n",
              percentile(own_moved_ms, 0.5), percentile(own_moved_ms, 0.95), own_moved_ms.size());
  std::printf(
      "the same from the page's first mouse-down listener (without the event's way through the engine): "
      "pointer resting median %.1f ms, p95 %.1f ms; pointer moved median %.1f ms, p95 %.1f ms\n",
      percentile(listener_rested_ms, 0.5), percentile(listener_rested_ms, 0.95), percentile(listener_moved_ms, 0.5),
      percentile(listener_moved_ms, 0.95));
  std::printf(
      "requests the page handed to fetch in the click path (press to order) besides the order: %d, of them %d before "
      "the page's first mouse-down listener had the press\n",
      in_path, in_path_before_listener);
  for (const auto& [what, n] : in_path_urls) std::printf("  %d × %s\n", n, what.c_str());
  std::printf("other requests at the peers between a press and its order's arrival (any cause): %d\n", others);
  for (const auto& [what, n] : other_paths) std::printf("  %d × %s\n", n, what.c_str());
  std::printf("plain fetch POST, same headers: median %.1f ms, p95 %.1f ms\n", pm, pp);
  std::printf("ratio (order / plain): median %.2f, p95 %.2f\n", pm > 0 ? om / pm : 0, pp > 0 ? op / pp : 0);
  for (const auto& line : timeline) std::printf("%s\n", line.c_str());
  cancel_clicks(p, peers, ladder, 20);
}

// Frame intervals of a window over `ms`, from its animation frames.
std::vector<double> frame_intervals(Program& p, const std::string& label) {
  json v = p.eval(label, "return window.__frames ?? [];");
  std::vector<double> out;
  for (const auto& x : v) out.push_back(x.get<double>());
  return out;
}

constexpr int kRecordMs = 5000;

const char* kFrameRecorder =
    "window.__frames = []; let last = 0; const end = performance.now() + 5000;\n"
    "const step = (t) => { if (last) window.__frames.push(t - last); last = t; if (t < end) "
    "requestAnimationFrame(step); };\n"
    "requestAnimationFrame(step); return null;";

struct Memory {
  long rss_kb = 0;
  long pss_kb = 0;
};

// The web content processes below `root` (WebKit names them so; the name is cut at 15 characters).
std::set<pid_t> web_processes(pid_t root) {
  std::map<pid_t, pid_t> parent;
  std::map<pid_t, std::string> name;
  DIR* d = opendir("/proc");
  while (dirent* e = d ? readdir(d) : nullptr) {
    pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream status("/proc/" + std::string(e->d_name) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("Name:", 0) == 0) name[pid] = line.substr(line.find_first_not_of(" \t", 5));
      if (line.rfind("PPid:", 0) == 0) parent[pid] = std::stoi(line.substr(5));
    }
  }
  if (d) closedir(d);
  std::set<pid_t> out;
  for (const auto& [pid, n] : name) {
    if (n.rfind("WebKitWebProces", 0) != 0) continue;
    for (pid_t p = parent[pid]; p > 1; p = parent.count(p) ? parent[p] : 0)
      if (p == root) {
        out.insert(pid);
        break;
      }
  }
  return out;
}

// A process's processor time so far (user and system), in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i >= 14) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Each process's share of one core between two samples.
class CpuShare {
 public:
  explicit CpuShare(std::vector<pid_t> pids) : pids_(std::move(pids)), at_(std::chrono::steady_clock::now()) {
    for (pid_t p : pids_) start_.push_back(cpu_seconds(p));
  }
  std::vector<double> shares() const {
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - at_).count();
    std::vector<double> out;
    for (size_t i = 0; i < pids_.size(); ++i) out.push_back((cpu_seconds(pids_[i]) - start_[i]) / wall);
    return out;
  }

 private:
  std::vector<pid_t> pids_;
  std::vector<double> start_;
  std::chrono::steady_clock::time_point at_;
};

// A child process with its standard input and output on pipes, read line by line.
class Child {
 public:
  Child(std::vector<std::string> args, const velatrix::testing::Environment& env = {}) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
    for (const auto& [k, v] : env) env_store.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& v : env_store) envp.push_back(v.data());
    envp.push_back(nullptr);
    int rc = posix_spawn(&pid_, args[0].c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    reader_ = velatrix::testing::LineReader(from_, "child: timed out", "child: ended");
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  }
  ~Child() {
    close(to_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    close(from_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  void say(const std::string& line) {
    std::string l = line + "\n";
    if (write(to_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) throw std::runtime_error("child: write");
  }
  std::string line(std::chrono::seconds within = std::chrono::seconds(60)) {
    return reader_.line(std::chrono::steady_clock::now() + within);
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  velatrix::testing::LineReader reader_;
};

Memory bare_views_memory(const std::string& bare_view, int views) {
  Child c({bare_view, "--static", std::to_string(views)});
  c.line();  // "loaded <n>"
  std::this_thread::sleep_for(std::chrono::seconds(5));
  return {tree_rss_kb(c.pid()), tree_pss_kb(c.pid())};
}

// What one set of windows showed while every one of them streamed.
struct Run {
  Memory memory;
  std::vector<double> p95;  // per window, ms
  std::vector<double> cpu;  // per window's web process, share of a core
};

// The reference pages follow markets of their own, so that one kind of window streams while the other idles.
constexpr int kReferenceMarkets = 100;

void stream_all(Peers& peers, int first, int count) {
  for (int i = first; i < first + count; ++i)
    peers.request({{"op", "stream"}, {"token", token_of(i)}, {"rate", 200}, {"seconds", 8}});
}

void add_frames(std::vector<std::vector<double>>& into, size_t window, const std::vector<double>& frames) {
  if (into.size() <= window) into.resize(window + 1);
  into[window].insert(into[window].end(), frames.begin(), frames.end());
}

// `count` ladder windows of the real program, each on its own market.
struct Ladders {
  explicit Ladders(Peers& peers, int count) : p({}, true, peers.program_environment()) {
    p.wait_event("first-frame", "main");
    arm(p, peers);
    for (int i = 0; i < count; ++i) {
      std::set<pid_t> before = web_processes(p.pid());
      labels.push_back(open_ladder(p, i));
      for (pid_t w : web_processes(p.pid()))
        if (!before.count(w)) pids.push_back(w);
    }
  }
  // One stretch of streaming on every ladder's market: frames per window, processor per web process.
  void measure(Peers& peers, std::vector<std::vector<double>>& frames, std::vector<double>& cpu_seconds_share) {
    stream_all(peers, 0, static_cast<int>(labels.size()));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (const auto& l : labels) p.eval(l, kFrameRecorder);
    CpuShare cpu(pids);
    std::this_thread::sleep_for(std::chrono::milliseconds(kRecordMs));
    auto shares = cpu.shares();
    cpu_seconds_share.resize(shares.size());
    for (size_t i = 0; i < shares.size(); ++i) cpu_seconds_share[i] += shares[i];
    for (size_t i = 0; i < labels.size(); ++i) add_frames(frames, i, frame_intervals(p, labels[i]));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the stream ends
  }
  Program p;
  std::vector<std::string> labels;
  std::vector<pid_t> pids;
};

// `count` reference pages (bench/reference_ladder.html) in bare views, each on a market of its own with the
// same book and stream. With `shared`, the views after the first are related to it and share its web process.
struct References {
  References(Peers& peers, const std::string& bare_view, int count, bool shared)
      : c(arguments(peers, bare_view, count, shared), peers.program_environment()) {
    // A starved machine may take long to bring every page its book.
    for (std::string l; (l = c.line(std::chrono::seconds(180))).rfind("live", 0) != 0;) {
    }
    std::set<pid_t> found = web_processes(c.pid());
    pids.assign(found.begin(), found.end());
    views = count;
  }
  static std::vector<std::string> arguments(Peers& peers, const std::string& bare_view, int count, bool shared) {
    std::vector<std::string> args{bare_view, shared ? "--reference-shared" : "--reference",
                                  std::string(VELATRIX_SOURCE_DIR) + "/bench/reference_ladder.html",
                                  peers.endpoint("CLOB_MARKET_WS_URL")};
    for (int i = 0; i < count; ++i) args.push_back(token_of(kReferenceMarkets + i));
    return args;
  }
  void measure(Peers& peers, std::vector<std::vector<double>>& frames, std::vector<double>& cpu_seconds_share) {
    stream_all(peers, kReferenceMarkets, views);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    c.say("record " + std::to_string(kRecordMs));
    CpuShare cpu(pids);
    std::this_thread::sleep_for(std::chrono::milliseconds(kRecordMs));
    auto shares = cpu.shares();
    cpu_seconds_share.resize(shares.size());
    for (size_t i = 0; i < shares.size(); ++i) cpu_seconds_share[i] += shares[i];
    for (int got = 0; got < views;) {
      std::string l = c.line(std::chrono::seconds(120));
      int view = 0, at = 0;
      if (std::sscanf(l.c_str(), "frames %d %n", &view, &at) != 1) continue;
      std::vector<double> f;
      for (const auto& x : json::parse(l.substr(static_cast<size_t>(at)))) f.push_back(x.get<double>());
      add_frames(frames, static_cast<size_t>(view), f);
      ++got;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  Child c;
  std::vector<pid_t> pids;
  int views = 0;
};

// What one kind of window showed over its stretches: p95 per window, mean processor share per web process.
Run summary(const std::vector<std::vector<double>>& frames, const std::vector<double>& cpu_sum, int rounds,
            Memory memory) {
  Run r;
  r.memory = memory;
  for (const auto& f : frames) r.p95.push_back(percentile(f, 0.95));
  for (double x : cpu_sum) r.cpu.push_back(x / rounds);
  return r;
}

std::string list(const std::vector<double>& v, const char* format) {
  std::string out;
  for (double x : v) {
    char b[32];
    std::snprintf(b, sizeof b, format, x);
    out += (out.empty() ? "" : " ") + std::string(b);
  }
  return out;
}

double max_of(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
double ratio(double a, double b) { return b > 0 ? a / b : 0; }

// Memory per extra window between the fewest and the most windows measured, ladders beside bare views.
void print_per_extra_window(std::map<int, Memory>& ladder_mem, std::map<int, Memory>& bare_mem, int lo, int hi) {
  auto per = [&](std::map<int, Memory>& m, long Memory::*field) {
    return static_cast<double>(m[hi].*field - m[lo].*field) / (hi - lo);
  };
  for (auto [name, field] : {std::pair{"RSS", &Memory::rss_kb}, std::pair{"Pss", &Memory::pss_kb}}) {
    double ladder = per(ladder_mem, field), bare = per(bare_mem, field);
    std::printf("%s per extra ladder window %.0f kB, per extra bare view %.0f kB, ratio %.2f\n", name, ladder, bare,
                ratio(ladder, bare));
  }
}

// Where one process's memory lies: its Pss and private dirty pages by kind of mapping, from smaps.
void print_mappings(const char* who, pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  struct Sum {
    long pss = 0, dirty = 0, count = 0;
  };
  std::map<std::string, Sum> by_kind;
  std::string line, kind;
  auto classify = [](const std::string& header) {
    std::istringstream in(header);
    std::string range, perms, offset, dev, inode, name;
    in >> range >> perms >> offset >> dev >> inode;
    std::getline(in, name);
    name.erase(0, name.find_first_not_of(' '));
    auto dash = range.find('-');
    auto size_kb = static_cast<long>(
        (std::stoull(range.substr(dash + 1), nullptr, 16) - std::stoull(range.substr(0, dash), nullptr, 16)) / 1024);
    if (name.empty()) return std::string(size_kb <= 1024 ? "anon ≤ 1 MiB" : "anon > 1 MiB");
    if (name == "[heap]" || name == "[stack]") return name;
    if (name.rfind("/memfd:", 0) == 0 || name.rfind("/dev/shm", 0) == 0 || name.find("(deleted)") != std::string::npos)
      return std::string("shared memory");
    if (name.find(".so") != std::string::npos)
      return std::string(perms.find('x') != std::string::npos ? "library code" : "library data");
    if (name[0] == '[') return name;
    return std::string("other files");
  };
  while (std::getline(smaps, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      kind = classify(line);
      ++by_kind[kind].count;
    } else if (line.rfind("Pss:", 0) == 0) {
      by_kind[kind].pss += std::stol(line.substr(4));
    } else if (line.rfind("Private_Dirty:", 0) == 0) {
      by_kind[kind].dirty += std::stol(line.substr(14));
    }
  }
  long total = 0;
  for (const auto& [k, v] : by_kind) total += v.pss;
  std::printf("  %s web process %d: Pss %ld kB\n", who, pid, total);
  for (const auto& [k, v] : by_kind)
    if (v.pss >= 256)
      std::printf("    %-14s Pss %7ld kB  private dirty %7ld kB  (%ld mappings)\n", k.c_str(), v.pss, v.dirty, v.count);
}

// Memory alone, faster than the full ladders run: `counts` ladder windows streaming one stretch each, then
// the tree's RSS and Pss beside as many bare views of a static page, and the mappings of one web process of each.
void ladders_memory(const std::string& bare_view, const std::vector<int>& counts) {
  std::map<int, Memory> ladder_mem, bare_mem;
  for (int count : counts) {
    Peers peers;
    for (int i = 0; i < count; ++i) add_market(peers, i);
    Ladders open_ladders(peers, count);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    if (count == counts.back()) print_mappings("before streaming, a ladder's", open_ladders.pids.back());
    stream_all(peers, 0, count);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    ladder_mem[count] = {tree_rss_kb(open_ladders.p.pid()), tree_pss_kb(open_ladders.p.pid())};
    std::printf("%d ladder window(s): tree RSS %ld kB, Pss %ld kB; load average %s\n", count, ladder_mem[count].rss_kb,
                ladder_mem[count].pss_kb, load_average().c_str());
    if (count == counts.back()) print_mappings("a ladder's", open_ladders.pids.back());
    {
      Child c({bare_view, "--static", std::to_string(count)});
      c.line();
      std::this_thread::sleep_for(std::chrono::seconds(5));
      bare_mem[count] = {tree_rss_kb(c.pid()), tree_pss_kb(c.pid())};
      std::printf("%d bare static view(s): tree RSS %ld kB, Pss %ld kB\n", count, bare_mem[count].rss_kb,
                  bare_mem[count].pss_kb);
      if (count == counts.back()) print_mappings("a bare view's", *web_processes(c.pid()).rbegin());
    }
    std::fflush(stdout);
  }
  print_per_extra_window(ladder_mem, bare_mem, counts.front(), counts.back());
  std::printf("load average %s\n", load_average().c_str());
}

// The Pss of one web process over a stream of `seconds` on `token`, every ten seconds: whether its memory
// settles while the prices move, or keeps growing.
void soak(Peers& peers, pid_t web, const std::string& token, int seconds) {
  std::this_thread::sleep_for(std::chrono::seconds(3));
  std::printf("  before the stream %ld kB\n", tree_pss_kb(web));
  constexpr int kStretch = 10;
  for (int at = 0; at < seconds; at += kStretch) {
    peers.request({{"op", "stream"}, {"token", token}, {"rate", 200}, {"seconds", kStretch}});
    std::this_thread::sleep_for(std::chrono::seconds(kStretch));
    std::printf("  after %3d s %ld kB\n", at + kStretch, tree_pss_kb(web));
    std::fflush(stdout);
  }
  std::this_thread::sleep_for(std::chrono::seconds(kStretch));
  std::printf("  %d s after the stream %ld kB; load average %s\n", kStretch, tree_pss_kb(web), load_average().c_str());
}

// One ladder window, then one reference page, each alone on a long stream of its own market.
void ladder_soak(const std::string& bare_view, int seconds) {
  {
    Peers peers;
    add_market(peers, 0);
    Ladders ladder(peers, 1);
    std::printf("one ladder window at 200 changes/s for %d s; its web process's Pss:\n", seconds);
    soak(peers, ladder.pids.back(), token_of(0), seconds);
  }
  Peers peers;
  add_market(peers, kReferenceMarkets);
  References reference(peers, bare_view, 1, false);
  std::printf("one reference page at 200 changes/s for %d s; its web process's Pss:\n", seconds);
  soak(peers, reference.pids.back(), token_of(kReferenceMarkets), seconds);
}

void many_ladders(const std::string& bare_view, const std::vector<int>& counts) {
  std::map<int, Memory> ladder_mem, bare_mem, reference_mem;
  Run shared;
  for (int count : counts) {
    Peers peers;
    for (int i = 0; i < count; ++i) add_market(peers, i);
    for (int i = 0; i < count; ++i) add_market(peers, kReferenceMarkets + i);
    // Both kinds of window open at once, measured in turns, so that the machine's load falls on both alike.
    Ladders open_ladders(peers, count);
    References open_references(peers, bare_view, count, false);
    constexpr int kRounds = 2;
    std::vector<std::vector<double>> ladder_frames, reference_frames;
    std::vector<double> ladder_cpu, reference_cpu;
    for (int round = 0; round < kRounds; ++round) {
      open_ladders.measure(peers, ladder_frames, ladder_cpu);
      open_references.measure(peers, reference_frames, reference_cpu);
    }
    Run ladders = summary(ladder_frames, ladder_cpu, kRounds,
                          {tree_rss_kb(open_ladders.p.pid()), tree_pss_kb(open_ladders.p.pid())});
    Run reference = summary(reference_frames, reference_cpu, kRounds,
                            {tree_rss_kb(open_references.c.pid()), tree_pss_kb(open_references.c.pid())});
    ladder_mem[count] = ladders.memory;
    reference_mem[count] = reference.memory;
    bare_mem[count] = bare_views_memory(bare_view, count);
    std::printf(
        "%d ladder window(s) at 200 changes/s each, beside %d reference page(s), in turns over %d rounds; "
        "load average %s\n",
        count, count, kRounds, load_average().c_str());
    std::printf("  p95 frame interval, ms:  ladders %s\n", list(ladders.p95, "%.1f").c_str());
    std::printf("                           reference %s\n", list(reference.p95, "%.1f").c_str());
    std::printf("  worst p95 ladder %.1f ms, reference %.1f ms, ratio %.2f; median ratio %.2f\n", max_of(ladders.p95),
                max_of(reference.p95), ratio(max_of(ladders.p95), max_of(reference.p95)),
                ratio(percentile(ladders.p95, 0.5), percentile(reference.p95, 0.5)));
    std::printf("  web process CPU, share of a core: ladders %s\n", list(ladders.cpu, "%.2f").c_str());
    std::printf("                                    reference %s\n", list(reference.cpu, "%.2f").c_str());
    std::printf("  CPU median ladder %.2f, reference %.2f, ratio %.2f; highest ratio %.2f\n",
                percentile(ladders.cpu, 0.5), percentile(reference.cpu, 0.5),
                ratio(percentile(ladders.cpu, 0.5), percentile(reference.cpu, 0.5)),
                ratio(max_of(ladders.cpu), max_of(reference.cpu)));
    std::printf(
        "  tree memory: ladders RSS %ld kB, Pss %ld kB; reference pages RSS %ld kB, Pss %ld kB; "
        "%d bare static view(s) RSS %ld kB, Pss %ld kB\n",
        ladders.memory.rss_kb, ladders.memory.pss_kb, reference.memory.rss_kb, reference.memory.pss_kb, count,
        bare_mem[count].rss_kb, bare_mem[count].pss_kb);
    if (count == counts.back() && count > 1) {
      // WebKit's other model: the same reference pages as related views of one web process. One web
      // process for every page may not keep up with all the streams; the figures above stand without it.
      try {
        References related(peers, bare_view, count, true);
        std::vector<std::vector<double>> frames;
        std::vector<double> cpu;
        related.measure(peers, frames, cpu);
        shared = summary(frames, cpu, 1, {tree_rss_kb(related.c.pid()), tree_pss_kb(related.c.pid())});
        std::printf("  the same reference pages as related views sharing one web process:\n");
        std::printf("    p95 frame interval, ms: %s (worst %.1f, ÷ one process per view %.2f)\n",
                    list(shared.p95, "%.1f").c_str(), max_of(shared.p95),
                    ratio(max_of(shared.p95), max_of(reference.p95)));
        std::printf("    web process CPU, share of a core: %s\n", list(shared.cpu, "%.2f").c_str());
        std::printf("    tree memory RSS %ld kB, Pss %ld kB\n", shared.memory.rss_kb, shared.memory.pss_kb);
      } catch (const std::exception& e) {
        std::printf("  related views sharing one web process: not measured (%s)\n", e.what());
      }
    }
    std::fflush(stdout);
  }
  int lo = counts.front(), hi = counts.back();
  if (hi == lo) return;
  if (shared.memory.pss_kb > 0) {
    double separate = static_cast<double>(reference_mem[hi].pss_kb - reference_mem[lo].pss_kb) / (hi - lo);
    double one = static_cast<double>(shared.memory.pss_kb - reference_mem[lo].pss_kb) / (hi - lo);
    std::printf(
        "Pss per extra reference page: one web process per view %.0f kB, related views in one process %.0f kB, "
        "ratio %.2f\n",
        separate, one, ratio(one, separate));
  }
  print_per_extra_window(ladder_mem, bare_mem, lo, hi);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: trader_probe <bare_view> [clicks] [click|ladders|ladders16|memory|soak]\n");
    return 2;
  }
  VirtualDisplay display;
  int clicks = argc > 2 ? std::max(50, std::atoi(argv[2])) : 60;
  std::string only = argc > 3 ? argv[3] : "";
  try {
    // The exchange's preflight lifetime is not known: every click with a fresh preflight, then with a cached one.
    if (only.empty() || only == "click") {
      click_to_order(clicks, 0);
      click_to_order(clicks, 600);
    }
    if (only.empty() || only == "ladders") many_ladders(argv[1], {1, 4, 8});
    if (only == "ladders16") many_ladders(argv[1], {1, 16});
    if (only == "memory") ladders_memory(argv[1], {1, 6});
    if (only == "soak") ladder_soak(argv[1], argc > 2 ? std::max(10, std::atoi(argv[2])) : 180);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trader_probe: %s\n", e.what());
    return 1;
  }
  return 0;
}
