#pragma once
// The shell's own services ("shell:…" calls), one handler per service in a
// table. The caller's grant is checked before a service runs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/call.h"
#include "shell/context.h"
#include "shell/shell.h"

namespace velatrix::shell::gtk {

class Window;

// The shell as its services see it. Main loop only.
class ServiceHost {
 public:
  virtual const AppManifest& manifest() const = 0;
  virtual Window* window(const std::string& label) = 0;
  virtual std::vector<std::string> labels() const = 0;
  // Opens a window; false with the reason in `error`.
  virtual bool open_window(const WindowConfig& c, std::string* error) = 0;
  virtual bool has_component(Component c) const = 0;
  virtual void emit(std::string_view label, std::string_view event, nlohmann::json payload) = 0;
  // Starts the program again in place of this process: nothing when the
  // restart is under way (the process then ends), else why it cannot be.
  virtual std::optional<std::string> restart_program() = 0;

 protected:
  ~ServiceHost() = default;
};

// Runs the service `s` for the window `caller`, whose grant was checked.
Answer run_service(ServiceHost& host, Window& caller, Service s, const nlohmann::json& args);

}  // namespace velatrix::shell::gtk
