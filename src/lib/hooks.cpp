#include "lib/hooks.h"

#include <glib.h>

#include <cstdio>
#include <thread>
#include <utility>

#include "book/central.h"
#include "lib/vault.h"

namespace velatrix {

namespace {
// The thread reading the remembered entries. Kept on the heap and never
// destroyed: a joinable std::thread destroyed at exit would end the process.
std::thread* vault_loader = nullptr;
}  // namespace

void join_vault_loader() {
  if (vault_loader && vault_loader->joinable()) vault_loader->join();
}

std::optional<std::string> on_setup(shell::App& app, const ManagedState& managed, std::function<void()> loaded) {
  // The updater takes its endpoint and key from the manifest.
  if (auto err = app.add_component(shell::Component::updater)) return err;
  if (auto err = app.add_component(shell::Component::process)) return err;

  // Remembered vault entries: "signing-key" (sets `persisted`), then
  // "l2-creds"; a missing or unreadable entry is skipped silently. They are
  // read off the event loop: the secret service may first have to be started
  // on the session bus, and meanwhile the first window's page is served.
  // Commands wait for `loaded`, which runs on the event loop (run.cpp).
  // The vault outlives the thread: the program joins it before it ends.
  vault_loader = new std::thread([vault = managed.state, loaded = std::move(loaded)]() mutable {
    try {
      load_remembered_entries(*vault);
    } catch (...) {
      std::fprintf(stderr, "velatrix: the remembered vault entries could not be read\n");
    }
    auto* boxed = new std::function<void()>(std::move(loaded));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  });
  return std::nullopt;
}

void on_window_event(shell::App&, const shell::WindowEvent& event, const ManagedState& managed) {
  if (event.kind != shell::WindowEvent::Kind::destroyed) return;
  book::fechar_canais_da_janela(*managed.central, event.label);
}

}  // namespace velatrix
