#include "lib/hooks.h"

#include <utility>

#include "book/central.h"
#include "lib/vault.h"
#include "lib/vault_loader.h"

namespace velatrix {

namespace {
// Kept on the heap and never destroyed: the program joins it before it ends.
VaultLoader* vault_loader = nullptr;

VaultLoader& loader_for(Vault* vault) {
  if (!vault_loader) vault_loader = new VaultLoader([vault] { load_remembered_entries(*vault); });
  return *vault_loader;
}
}  // namespace

void start_reading_remembered_entries(Vault& vault) { loader_for(&vault).start(); }

void join_vault_loader() {
  if (vault_loader) vault_loader->join();
}

std::optional<std::string> on_setup(shell::App& app, const ManagedState& managed, std::function<void()> loaded) {
  // The updater takes its endpoint and key from the manifest.
  if (auto err = app.add_component(shell::Component::updater)) return err;
  if (auto err = app.add_component(shell::Component::process)) return err;

  // Remembered vault entries: "signing-key" (sets `persisted`), then
  // "l2-creds"; a missing or unreadable entry is skipped silently. They are
  // read off the event loop, begun by the program before its windows (see
  // VaultLoader), and meanwhile the first window's page is served. Commands
  // wait for `loaded`, which runs on the event loop (run.cpp) after this
  // returns. The vault outlives the read: the program joins it before it ends.
  loader_for(managed.state).when_loaded(std::move(loaded));
  return std::nullopt;
}

void on_window_event(shell::App&, const shell::WindowEvent& event, const ManagedState& managed) {
  if (event.kind != shell::WindowEvent::Kind::destroyed) return;
  book::fechar_canais_da_janela(*managed.central, event.label);
}

}  // namespace velatrix
