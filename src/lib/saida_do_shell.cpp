#include "lib/saida_do_shell.h"

#include <utility>

namespace velatrix {

void SaidaDoShell::emitir(const std::string& janela, std::string_view evento, std::string payload) {
  shell::App* app = app_.load();
  if (app == nullptr) return;
  app->emit_text(janela, evento, std::move(payload));
}

}  // namespace velatrix
