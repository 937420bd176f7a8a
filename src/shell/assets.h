#pragma once
// Answers a request of the application's origin from the embedded files.

#include <optional>
#include <string>
#include <string_view>

#include "shell/context.h"

namespace velatrix::shell {

struct Served {
  std::string key;   // the table entry answered ("/index.html")
  std::string body;  // decompressed
  std::string content_type;
  std::optional<std::string> content_security_policy;  // HTML answers only
};

// `path` is the address's path; a query or fragment is not part of it. Unknown paths get the
// start page; nothing when not even that exists or an entry does not decompress.
std::optional<Served> serve_asset(const EmbeddedAssetSet& assets, std::string_view path, std::string_view policy);

// The policy with the global script hashes and the page's own added to its
// `script-src` directive (which is created when the policy has none).
std::string policy_for_page(const EmbeddedAssetSet& assets, std::string_view policy, std::string_view page_key);

std::optional<std::string> decompress(const EmbeddedFile& file);
const EmbeddedFile* find_asset(const EmbeddedAssetSet& assets, std::string_view key);

}  // namespace velatrix::shell
