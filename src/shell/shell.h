#pragma once
// The window shell as the program sees it: an assembly of hooks and
// components, built from an application context, then run on the calling
// thread until the event loop ends. The backend (src/shell/gtk/) is reached
// only through this header.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/call.h"
#include "shell/context.h"
#include "shell/events.h"

namespace velatrix::shell {

// Optional parts of the shell, each with the services and page scripts it brings.
enum class Component {
  opener,   // open-address service and the page script for external links
  updater,  // update check, download and install (configured by the manifest)
  process,  // restart of the application
};

struct WindowEvent {
  enum class Kind { destroyed, close_requested, resized, moved, focused, unfocused };
  Kind kind;
  std::string label;
};

// The running application, as hooks see it.
class App : public EventEmitter {
 public:
  // An error text when the component cannot be added.
  virtual std::optional<std::string> add_component(Component c) = 0;
  virtual const AppManifest& manifest() const = 0;
};

// Filled by the program before the application is built; owned by the shell
// from then on.
struct Assembly {
  std::vector<std::function<void(App&, const WindowEvent&)>> window_event_handlers;
  std::vector<Component> components;
  // Program commands; returns false when the name is not one of them (the
  // shell then refuses the call as not found). Runs on the event-loop thread.
  std::function<bool(App&, Call)> invoke_handler;
  // Runs once on the event-loop thread after the start-up windows exist and
  // before any command is handled; an error text ends the process.
  std::function<std::optional<std::string>(App&)> setup;
};

// Settles how the web engine's page processes will run. It changes the
// process environment, so it must come before any other thread starts.
void prepare_web_engine();

// Builds the application and runs its event loop on the calling thread.
// Returns when the loop ends: nothing, or the shell's error text.
std::optional<std::string> run_app(Assembly assembly, AppContext context);

}  // namespace velatrix::shell
