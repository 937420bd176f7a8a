/*
 * Repairs and cuts UTF-8 text. utf8_lossy walks the input with sequence_at, which either accepts a
 * whole sequence or says how many bytes one replacement stands for; utf8_prefix only looks for
 * continuation bytes and so relies on valid input.
 */
#include "net/utf8.h"

namespace velatrix::net {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed sequence starting at `pos`, or 0 with `consumed`
// set to the length of the maximal invalid prefix (at least 1).
std::size_t sequence_at(std::string_view bytes, std::size_t pos, std::size_t& consumed) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead < 0x80) return 1;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The narrowed second byte rejects overlong forms after E0 and surrogates after ED; below, it
    // does the same for overlong forms after F0 and values beyond U+10FFFF after F4.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    consumed = 1;
    return 0;
  }
  std::size_t i = 1;
  for (; i < length && pos + i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[pos + i]);
    const bool ok = i == 1 ? (byte >= low && byte <= high) : continuation(byte);
    if (!ok) break;
  }
  if (i == length) return length;
  // The byte that broke the sequence is not consumed: E2 82 41 gives 2 here, and 41 is then read
  // as a letter of its own.
  consumed = i;
  return 0;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t consumed = 0;
    if (const std::size_t length = sequence_at(bytes, pos, consumed); length > 0) {
      out.append(bytes.substr(pos, length));
      pos += length;
    } else {
      out.append(kReplacement);
      pos += consumed;
    }
  }
  return out;
}

std::string utf8_prefix(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t seen = 0; pos < text.size() && seen < count; ++seen) {
    ++pos;
    while (pos < text.size() && continuation(static_cast<unsigned char>(text[pos]))) ++pos;
  }
  return std::string(text.substr(0, pos));
}

}  // namespace velatrix::net
