#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace velatrix::book {

namespace detalhe {
struct FilaDeTextos {
  std::mutex trava;
  std::deque<std::string> textos;
  bool receptor_vivo = true;
  std::function<void()> aviso;
};
}  // namespace detalhe

// Sending end of an unbounded first-in-first-out queue of texts. Sending never
// waits on the receiver; once the receiving end is gone, texts are dropped.
class EmissorDeTextos {
 public:
  EmissorDeTextos() = default;
  explicit EmissorDeTextos(std::shared_ptr<detalhe::FilaDeTextos> fila) : fila_(std::move(fila)) {}

  void enviar(std::string texto) const {
    if (!fila_) return;
    std::function<void()> aviso;
    {
      std::lock_guard trava(fila_->trava);
      if (!fila_->receptor_vivo) return;
      fila_->textos.push_back(std::move(texto));
      aviso = fila_->aviso;
    }
    if (aviso) aviso();
  }

 private:
  std::shared_ptr<detalhe::FilaDeTextos> fila_;
};

class ReceptorDeTextos {
 public:
  ReceptorDeTextos() = default;
  explicit ReceptorDeTextos(std::shared_ptr<detalhe::FilaDeTextos> fila) : fila_(std::move(fila)) {}
  ReceptorDeTextos(ReceptorDeTextos&&) = default;
  ReceptorDeTextos& operator=(ReceptorDeTextos&& outro) noexcept {
    encerrar();
    fila_ = std::move(outro.fila_);
    return *this;
  }
  ~ReceptorDeTextos() { encerrar(); }

  std::optional<std::string> tirar() {
    if (!fila_) return std::nullopt;
    std::lock_guard trava(fila_->trava);
    if (fila_->textos.empty()) return std::nullopt;
    std::string texto = std::move(fila_->textos.front());
    fila_->textos.pop_front();
    return texto;
  }

  // `aviso` runs on the sender's thread after each text is put; it must not wait.
  void ao_receber(std::function<void()> aviso) {
    if (!fila_) return;
    std::lock_guard trava(fila_->trava);
    fila_->aviso = std::move(aviso);
  }

  // Drops what is queued and makes later sends no-ops.
  void encerrar() {
    if (!fila_) return;
    std::lock_guard trava(fila_->trava);
    fila_->receptor_vivo = false;
    fila_->textos.clear();
    fila_->aviso = nullptr;
  }

 private:
  std::shared_ptr<detalhe::FilaDeTextos> fila_;
};

inline std::pair<EmissorDeTextos, ReceptorDeTextos> nova_fila_de_textos() {
  auto fila = std::make_shared<detalhe::FilaDeTextos>();
  return {EmissorDeTextos(fila), ReceptorDeTextos(fila)};
}

}  // namespace velatrix::book
