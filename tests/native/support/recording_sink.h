#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "book/eventos.h"

namespace velatrix::test_support {

struct RecordedEvent {
  std::string window;
  std::string name;
  std::string payload;  // as emitted
  nlohmann::json json() const { return nlohmann::json::parse(payload); }
};

// Records what the hub emits, for tests to wait on and inspect.
class RecordingSink : public book::SaidaDeEventos {
 public:
  void emitir(const std::string& janela, std::string_view evento, std::string payload) override {
    std::lock_guard trava(trava_);
    eventos_.push_back({janela, std::string(evento), std::move(payload)});
    mudou_.notify_all();
  }

  std::vector<RecordedEvent> events() const {
    std::lock_guard trava(trava_);
    return eventos_;
  }

  // Bounded only so a broken test fails instead of hanging.
  bool wait_for(const std::function<bool(const std::vector<RecordedEvent>&)>& condicao,
                std::chrono::milliseconds limite = std::chrono::seconds(20)) const {
    std::unique_lock trava(trava_);
    return mudou_.wait_for(trava, limite, [&] { return condicao(eventos_); });
  }

  bool wait_for_count(std::size_t n, std::chrono::milliseconds limite = std::chrono::seconds(20)) const {
    return wait_for([n](const auto& e) { return e.size() >= n; }, limite);
  }

 private:
  mutable std::mutex trava_;
  mutable std::condition_variable mudou_;
  std::vector<RecordedEvent> eventos_;
};

}  // namespace velatrix::test_support
