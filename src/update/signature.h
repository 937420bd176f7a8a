#pragma once
// Minisign signatures, checked with libsodium: the public-key file and the
// signature file come base64-encoded whole (as the manifest and the feed
// carry them).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace velatrix::update {

struct PublicKey {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> key{};
};

struct SignatureRefusal {
  std::string text;
};

// Reads the base64 text of a minisign public-key file.
std::variant<PublicKey, SignatureRefusal> read_public_key(std::string_view base64_file);

// Checks `data` against the base64 text of a minisign signature file: the
// key id, the signature over the data ("Ed") or over its BLAKE2b-512 hash
// ("ED"), and the global signature over that signature and the trusted
// comment. Nothing when all three hold, else the cause.
std::optional<std::string> verify(std::span<const std::uint8_t> data, std::string_view base64_signature_file,
                                  const PublicKey& key);

}  // namespace velatrix::update
