#pragma once
// The hooks the shell calls: once when the event loop is ready, and for
// every window event.

#include <functional>
#include <optional>
#include <string>

#include "lib/router.h"
#include "shell/shell.h"

namespace velatrix {

// Begins reading the remembered vault entries on a thread of their own, for
// on_setup to hand over; on_setup begins it itself when nothing has.
void start_reading_remembered_entries(Vault& vault);
// Returns once the components are added; `loaded` runs later on the event
// loop, when the remembered vault entries are in the vault.
std::optional<std::string> on_setup(shell::App& app, const ManagedState& managed, std::function<void()> loaded);
// Waits for the thread reading the remembered entries; the
// program calls it once its event loop has ended, before the vault goes.
void join_vault_loader();
void on_window_event(shell::App& app, const shell::WindowEvent& event, const ManagedState& managed);

}  // namespace velatrix
