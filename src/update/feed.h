#pragma once
// The update feed: a JSON document naming the offered version, its notes and
// date, and one package per platform. Reading it is pure; fetching is the
// updater's.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velatrix::update {

// A semantic version; build metadata is dropped, as it takes no part in
// precedence.
struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // empty: a release
};

// Nothing unless `text` is a whole semantic version ("1.2.3", "1.2.3-rc.1",
// "1.2.3+b7"); no "v" prefix, no leading zeros.
std::optional<Version> parse_version(std::string_view text);

// Semantic-version precedence: a pre-release comes before its release.
std::strong_ordering compare(const Version& a, const Version& b);

// True for an RFC 3339 date-time ("2026-12-16T10:00:00Z", with an offset or
// fractions of a second); a bare date is not one.
bool is_rfc3339(std::string_view text);

// Where the package of one platform is fetched, and its minisign signature
// file in base64.
struct Package {
  std::string url;
  std::string signature;
};

struct Offer {
  std::string version;              // as the feed writes it
  std::optional<std::string> date;  // `pub_date` as written
  std::optional<std::string> notes;
  std::string raw_json;  // the whole document
  Package package;
};

// A feed is a flat document; one nested deeper than this is refused while it
// is read, before a value that deep exists (building, copying, writing and
// freeing one recurse once per level).
inline constexpr int kMaxFeedDepth = 64;

// Reads the feed `body` for `platform` ("linux-x86_64"): an offer when its
// version is above `running`, nothing when it is not, or the reason the
// check fails.
struct FeedRefusal {
  std::string text;
};
std::variant<std::optional<Offer>, FeedRefusal> read_feed(std::string_view body, std::string_view running,
                                                          std::string_view platform);

}  // namespace velatrix::update
