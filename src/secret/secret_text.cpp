#include "secret/secret_text.h"

#include <sodium.h>

#include <utility>

namespace velatrix::secret {

SecretText::SecretText(std::string_view text) {
  // Reserve first so the buffer never grows (a growing string leaves the old
  // allocation behind unwiped).
  buf_.reserve(text.size());
  buf_.assign(text);
}

SecretText::SecretText(SecretText&& other) noexcept : buf_(std::move(other.buf_)) { other.wipe(); }

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    wipe();
    buf_ = std::move(other.buf_);
    other.wipe();
  }
  return *this;
}

SecretText::~SecretText() { wipe(); }

void SecretText::wipe() noexcept {
  // The whole capacity: a short string lives in the object itself and a moved-
  // from one may still hold its bytes there.
  sodium_memzero(buf_.data(), buf_.capacity());
  buf_.clear();
}

}  // namespace velatrix::secret
