/*
 * Decodes minisign key and signature files and checks a package against them. Both kinds of file
 * take the same path: the outer base64 is undone, the text is split into lines, and the base64
 * lines inside are decoded and checked for their exact length. Problems come back as text for the
 * caller to show, and a package passes only when verify reaches its last line.
 */
#include "update/signature.h"

#include <sodium.h>

#include <cstdio>
#include <vector>

namespace velatrix::update {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
  // The static makes initialization run once, even with several threads calling; sodium_init
  // returns 1 when the library is already set up, so only a negative result is a failure.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text) {
  // Four characters carry three bytes, and the extra 3 leaves room for an incomplete last group:
  // 56 characters get 45 bytes of room for the 42 they hold.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder reports where it stopped instead of failing on leftover
  // characters, so the comparison with the text's end is what refuses a trailing newline.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The lines of a file, without their line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // The views point into `text`, which must outlive them. A final line end adds no empty line:
  // "a\r\nb\n" gives "a" and "b".
  while (!text.empty()) {
    auto at = text.find('\n');
    auto line = text.substr(0, at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return lines;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// As minisign prints a key id: the eight bytes as one little-endian number.
std::string key_id_text(std::span<const std::uint8_t> id) {
  std::string out;
  // Runs from the last byte to the first; the padding to two digits keeps leading zeros, so bytes
  // 0x01, 0x0A print as "0A01".
  for (std::size_t i = id.size(); i-- > 0;) {
    std::array<char, 3> hex{};
    std::snprintf(hex.data(), hex.size(), "%02X", id[i]);
    out += hex.data();
  }
  return out;
}

SignatureRefusal refuse(std::string text) { return SignatureRefusal{std::move(text)}; }

}  // namespace

std::variant<PublicKey, SignatureRefusal> read_public_key(std::string_view base64_file) {
  auto file = from_base64(base64_file);
  if (!file) return refuse("the update key is not valid base64");
  std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
  auto lines = lines_of(text);
  if (lines.size() < 2 || !starts_with(lines[0], kUntrusted))
    return refuse("the update key is not a minisign key file");
  auto raw = from_base64(lines[1]);
  // Two bytes of algorithm, eight of key id and 32 of key make 42; the fixed offsets below rely on
  // this check.
  if (!raw || raw->size() != 2 + 8 + 32) return refuse("the update key is malformed");
  if ((*raw)[0] != 'E' || (*raw)[1] != 'd') return refuse("the update key's algorithm is not Ed25519");
  PublicKey key;
  std::copy(raw->begin() + 2, raw->begin() + 10, key.id.begin());
  std::copy(raw->begin() + 10, raw->end(), key.key.begin());
  return key;
}

std::optional<std::string> verify(std::span<const std::uint8_t> data, std::string_view base64_signature_file,
                                  const PublicKey& key) {
  if (!sodium_ready()) return "the signature library could not start";
  auto file = from_base64(base64_signature_file);
  if (!file) return "the package signature is not valid base64";
  std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
  auto lines = lines_of(text);
  if (lines.size() < 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted)) {
    return "the package signature is not a minisign signature file";
  }
  auto raw = from_base64(lines[1]);
  if (!raw || raw->size() != 2 + 8 + crypto_sign_BYTES) return "the package signature is malformed";
  auto global = from_base64(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return "the package's global signature is malformed";

  const bool prehashed = (*raw)[0] == 'E' && (*raw)[1] == 'D';
  const bool legacy = (*raw)[0] == 'E' && (*raw)[1] == 'd';
  if (!prehashed && !legacy) return "the package signature uses an unknown algorithm";
  std::span<const std::uint8_t> id(raw->data() + 2, 8);
  // Comparing ids first gives a wrong key its own message; a matching id proves nothing until the
  // signature checks below pass.
  if (!std::equal(id.begin(), id.end(), key.id.begin())) {
    return "the package was signed by another key (id " + key_id_text(id) + ", expected " + key_id_text(key.id) + ")";
  }
  const std::uint8_t* signature = raw->data() + 10;

  int file_check = 0;
  if (prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    // The hash is unkeyed and 64 bytes long, and the signature is then checked over those bytes
    // instead of the package.
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    file_check = crypto_sign_verify_detached(signature, hash.data(), hash.size(), key.key.data());
  } else {
    file_check = crypto_sign_verify_detached(signature, data.data(), data.size(), key.key.data());
  }
  if (file_check != 0) return "the package's signature does not match its contents";

  // The global signature binds the trusted comment to the file signature.
  std::string_view comment = lines[2].substr(kTrusted.size());
  // The signed bytes are the 64-byte signature followed by the comment without its prefix or line
  // end, so the comment "v1" gives 66 bytes.
  std::vector<std::uint8_t> signed_part(signature, signature + crypto_sign_BYTES);
  signed_part.insert(signed_part.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), signed_part.data(), signed_part.size(), key.key.data()) != 0) {
    return "the package's trusted comment does not match its global signature";
  }
  return std::nullopt;
}

}  // namespace velatrix::update
