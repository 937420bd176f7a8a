/*
 * Builds store errors: each factory fixes one kind with its sentence and adds the caller's detail
 * where it takes one, so kind and text cannot drift apart between callers. The details are copied,
 * so the views may end after the call.
 */
#include "secret/store_error.h"

namespace velatrix::secret {

namespace {
// Reserves the exact sum, so both appends fit one allocation.
std::string join(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a).append(b);
  return out;
}
}  // namespace

StoreError StoreError::platform_failure(std::string_view detail) {
  return {ErrorKind::PlatformFailure, join("Platform secure storage failure: ", detail)};
}

StoreError StoreError::no_storage_access(std::string_view detail) {
  return {ErrorKind::NoStorageAccess, join("Couldn't access platform secure storage: ", detail)};
}

StoreError StoreError::no_entry() { return {ErrorKind::NoEntry, "No matching entry found in secure storage"}; }

StoreError StoreError::bad_encoding() { return {ErrorKind::BadEncoding, "Data is not UTF-8 encoded"}; }

// too_long("user", 64) gives "Attribute 'user' is longer than platform limit of 64 chars"; the
// limit is printed, not checked here.
StoreError StoreError::too_long(std::string_view field, std::size_t limit) {
  return {ErrorKind::TooLong, "Attribute '" + std::string(field) + "' is longer than platform limit of " +
                                  std::to_string(limit) + " chars"};
}

StoreError StoreError::invalid(std::string_view field, std::string_view reason) {
  return {ErrorKind::Invalid, "Attribute " + std::string(field) + " is invalid: " + std::string(reason)};
}

StoreError StoreError::ambiguous(std::size_t count, std::string_view which) {
  return {ErrorKind::Ambiguous, "Entry is matched by " + std::to_string(count) + " credentials: " + std::string(which)};
}

}  // namespace velatrix::secret
