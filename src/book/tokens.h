#pragma once

#include <string_view>

namespace velatrix::book {

// A token id as the native commands accept it: 1 to 100 ASCII digits.
constexpr bool token_valido(std::string_view token) {
  if (token.empty() || token.size() > 100) return false;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace velatrix::book
