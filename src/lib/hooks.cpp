#include "lib/hooks.h"

#include "book/central.h"
#include "lib/vault.h"

namespace velatrix {

std::optional<std::string> on_setup(shell::App& app, const ManagedState& managed) {
  // The updater takes its endpoint and key from the manifest.
  if (auto err = app.add_component(shell::Component::updater)) return err;
  if (auto err = app.add_component(shell::Component::process)) return err;

  // Remembered vault entries: "signing-key" (sets `persisted`), then
  // "l2-creds"; a missing or unreadable entry is skipped silently.
  load_remembered_entries(*managed.state);
  return std::nullopt;
}

void on_window_event(shell::App&, const shell::WindowEvent& event, const ManagedState& managed) {
  if (event.kind != shell::WindowEvent::Kind::destroyed) return;
  book::fechar_canais_da_janela(*managed.central, event.label);
}

}  // namespace velatrix
