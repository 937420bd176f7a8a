#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "secret/store_error.h"

namespace velatrix::secret {

// A value or the store's error; failures are values here, never exceptions.
template <class T>
class Expected {
 public:
  Expected(T value) : v_(std::move(value)) {}
  Expected(StoreError error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  T& value() { return std::get<0>(v_); }
  const StoreError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, StoreError> v_;
};

// Success is an empty optional.
using Status = std::optional<StoreError>;

}  // namespace velatrix::secret
