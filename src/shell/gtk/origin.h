#pragma once
// The application's origin on its custom scheme, and which addresses belong to it.

#include <optional>
#include <string>
#include <string_view>

namespace velatrix::shell::gtk {

inline constexpr const char* kScheme = "velatrix";
inline constexpr const char* kHost = "app";
inline constexpr const char* kOrigin = "velatrix://app";

bool is_own_address(const char* uri);

// Frames may hold about:blank or srcdoc documents of our own making; every
// other address must be of the application's origin.
bool may_navigate_to(const char* uri);

bool valid_label(std::string_view label);

// A window address: a path of the application's origin, or an address of it.
std::optional<std::string> resolve_url(const std::string& url);

}  // namespace velatrix::shell::gtk
