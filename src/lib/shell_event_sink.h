#pragma once
// The hub's event sink on the shell's emitter. The hub is built before the
// application exists, so the sink learns the application when setup runs;
// nothing can be emitted earlier, since no command has been handled yet.

#include <atomic>

#include "book/eventos.h"
#include "shell/shell.h"

namespace velatrix {

class ShellEventSink final : public book::SaidaDeEventos {
 public:
  void attach(shell::App& app) { app_.store(&app); }

  // The shell's emit posts to the event loop and never waits.
  void emitir(const std::string& janela, std::string_view evento, std::string payload) override;

 private:
  std::atomic<shell::App*> app_{nullptr};
};

}  // namespace velatrix
