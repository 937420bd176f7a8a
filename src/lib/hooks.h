#pragma once
// The hooks the shell calls: once when the event loop is ready, and for
// every window event.

#include <optional>
#include <string>

#include "lib/router.h"
#include "shell/shell.h"

namespace velatrix {

std::optional<std::string> on_setup(shell::App& app, const ManagedState& managed);
void on_window_event(shell::App& app, const shell::WindowEvent& event, const ManagedState& managed);

}  // namespace velatrix
