#pragma once
// The hooks the shell calls: once when the event loop is ready, and for
// every window event.

#include <functional>
#include <optional>
#include <string>

#include "lib/router.h"
#include "shell/shell.h"

namespace velatrix {

// Returns once the components are added; `loaded` runs later on the event
// loop, when the remembered vault entries are in the vault.
std::optional<std::string> on_setup(shell::App& app, const ManagedState& managed, std::function<void()> loaded);
void on_window_event(shell::App& app, const shell::WindowEvent& event, const ManagedState& managed);

}  // namespace velatrix
