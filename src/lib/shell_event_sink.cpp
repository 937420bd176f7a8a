#include "lib/shell_event_sink.h"

#include <utility>

namespace velatrix {

void ShellEventSink::emitir(const std::string& janela, std::string_view evento, std::string payload) {
  shell::App* app = app_.load();
  if (app == nullptr) return;
  app->emit_text(janela, evento, std::move(payload));
}

}  // namespace velatrix
