#pragma once
// What a restart needs from the program's start: its executable's path (an
// update replaces the file there, so /proc/self/exe names the deleted one
// afterwards), its arguments and its environment.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace velatrix::shell::gtk {

struct StartUp {
  std::string executable;  // empty when it could not be resolved
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // without the test driver's channel

  static StartUp of_this_process();
};

// Waits, at most `bound`, until no child process of this one is running
// (zombies aside), running `pump` between looks. True when none is left.
bool wait_for_children(std::chrono::milliseconds bound, void (*pump)());

// Starts `s.executable` with its arguments and environment; the error
// text when it cannot.
std::optional<std::string> spawn(const StartUp& s);

}  // namespace velatrix::shell::gtk
