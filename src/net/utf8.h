#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velatrix::net {

// Decodes bytes as UTF-8, replacing each maximal invalid subsequence with
// U+FFFD (the substitution the Unicode standard recommends).
std::string utf8_lossy(std::string_view bytes);

// The first `count` code points of valid UTF-8 text (all of it when shorter).
std::string utf8_prefix(std::string_view text, std::size_t count);

}  // namespace velatrix::net
