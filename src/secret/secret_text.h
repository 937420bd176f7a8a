#pragma once

#include <string>
#include <string_view>

namespace velatrix::secret {

// A secret held in memory. Its bytes are wiped when it is replaced, cleared,
// moved from or destroyed, so no stale copy of a key stays in the heap.
// Copies are explicit (`copy()`), never implicit.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text);
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText();

  std::string_view view() const { return buf_; }
  std::string copy() const { return buf_; }
  bool empty() const { return buf_.empty(); }
  void wipe() noexcept;

 private:
  std::string buf_;
};

}  // namespace velatrix::secret
