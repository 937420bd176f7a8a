#include "lib/saida_do_shell.h"

#include <nlohmann/json.hpp>

namespace velatrix {

void SaidaDoShell::emitir(const std::string& janela, std::string_view evento, std::string payload) {
  shell::App* app = app_.load();
  if (app == nullptr) return;
  app->emit(janela, evento, nlohmann::json::parse(payload, nullptr, false));
}

}  // namespace velatrix
