/*
 * Codes a channel closes with: three from the WebSocket standard's range and two application ones
 * from 4000 up.
 */
#pragma once

#include <cstdint>

namespace velatrix::book {

inline constexpr std::uint16_t CODIGO_NORMAL = 1000;
inline constexpr std::uint16_t CODIGO_SEM_STATUS = 1005;
inline constexpr std::uint16_t CODIGO_ANORMAL = 1006;
inline constexpr std::uint16_t CODIGO_BOOK_MUDO = 4000;
inline constexpr std::uint16_t CODIGO_SEM_RESPOSTA = 4001;

}  // namespace velatrix::book
