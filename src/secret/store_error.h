#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velatrix::secret {

// The kinds of failure a credential store reports; each has one fixed text
// that reaches the interface unchanged, so callers branch on the kind only.
enum class ErrorKind {
  PlatformFailure,  // any other failure of the platform's store
  NoStorageAccess,  // the store cannot be reached or is locked
  NoEntry,          // no credential matches
  BadEncoding,      // the stored secret is not valid UTF-8
  TooLong,          // a field exceeds the platform's limit
  Invalid,          // a field the platform refuses
  Ambiguous,        // several credentials match one entry
};

struct StoreError {
  ErrorKind kind;
  std::string text;

  static StoreError platform_failure(std::string_view detail);
  static StoreError no_storage_access(std::string_view detail);
  static StoreError no_entry();
  static StoreError bad_encoding();
  static StoreError too_long(std::string_view field, std::size_t limit);
  static StoreError invalid(std::string_view field, std::string_view reason);
  static StoreError ambiguous(std::size_t count, std::string_view which);
};

}  // namespace velatrix::secret
