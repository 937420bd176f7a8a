#include "update/feed.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

namespace velatrix::update {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }

bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

// A numeric part: digits, no leading zero unless it is "0".
std::optional<std::uint64_t> numeric(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    auto at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

bool valid_identifiers(const std::vector<std::string_view>& ids, bool numeric_without_zeros) {
  for (auto id : ids) {
    if (id.empty() || !std::all_of(id.begin(), id.end(), is_identifier_char)) return false;
    if (numeric_without_zeros && all_digits(id) && !numeric(id)) return false;
  }
  return true;
}

int two(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

bool digits_at(std::string_view s, std::size_t at, std::size_t n) {
  return at + n <= s.size() && std::all_of(s.begin() + static_cast<std::ptrdiff_t>(at),
                                           s.begin() + static_cast<std::ptrdiff_t>(at + n), is_digit);
}

int days_in(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

FeedRefusal refusal(std::string text) { return FeedRefusal{std::move(text)}; }

struct TooDeep {};

// The document, a discarded value when it is not JSON, or nothing when it
// nests deeper than kMaxFeedDepth.
std::optional<nlohmann::json> parse_bounded(std::string_view body) {
  try {
    return nlohmann::json::parse(
        body,
        [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
          if (depth > kMaxFeedDepth) throw TooDeep{};
          return true;
        },
        false);
  } catch (const TooDeep&) {
    return std::nullopt;
  }
}

const nlohmann::json* text_field(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? &*it : nullptr;
}

std::optional<Package> package_of(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto* url = text_field(entry, "url");
  const auto* signature = text_field(entry, "signature");
  if (url == nullptr || signature == nullptr) return std::nullopt;
  return Package{url->get<std::string>(), signature->get<std::string>()};
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    if (!valid_identifiers(split(text.substr(plus + 1), '.'), false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::string_view pre;
  auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  Version v;
  auto major = numeric(core[0]), minor = numeric(core[1]), patch = numeric(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  if (dash != std::string_view::npos) {
    auto ids = split(pre, '.');
    if (!valid_identifiers(ids, true)) return std::nullopt;
    for (auto id : ids) v.pre_release.emplace_back(id);
  }
  return v;
}

std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto c = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); c != 0) return c;
  if (a.pre_release.empty() || b.pre_release.empty()) {
    return a.pre_release.empty() <=> b.pre_release.empty();  // a release ranks above its pre-releases
  }
  const std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto &x = a.pre_release[i], &y = b.pre_release[i];
    const bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      if (auto c = x.size() <=> y.size(); c != 0) return c;  // no leading zeros: longer is larger
      if (auto c = x <=> y; c != 0) return c;
    } else if (xn != yn) {
      return xn ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; c != 0) {
      return c;
    }
  }
  return a.pre_release.size() <=> b.pre_release.size();
}

bool is_rfc3339(std::string_view s) {
  // YYYY-MM-DDTHH:MM:SS
  if (s.size() < 20 || !digits_at(s, 0, 4) || s[4] != '-' || !digits_at(s, 5, 2) || s[7] != '-' ||
      !digits_at(s, 8, 2) || (s[10] != 'T' && s[10] != 't') || !digits_at(s, 11, 2) || s[13] != ':' ||
      !digits_at(s, 14, 2) || s[16] != ':' || !digits_at(s, 17, 2)) {
    return false;
  }
  const int year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + two(s, 2);
  const int month = two(s, 5), day = two(s, 8);
  if (month < 1 || month > 12 || day < 1 || day > days_in(year, month)) return false;
  if (two(s, 11) > 23 || two(s, 14) > 59 || two(s, 17) > 60) return false;
  std::size_t at = 19;
  if (s[at] == '.') {
    std::size_t start = ++at;
    while (at < s.size() && is_digit(s[at])) ++at;
    if (at == start) return false;
  }
  std::string_view zone = s.substr(at);
  if (zone == "Z" || zone == "z") return true;
  return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && digits_at(zone, 1, 2) && zone[3] == ':' &&
         digits_at(zone, 4, 2) && two(zone, 1) <= 23 && two(zone, 4) <= 59;
}

std::variant<std::optional<Offer>, FeedRefusal> read_feed(std::string_view body, std::string_view running,
                                                          std::string_view platform) {
  auto parsed = parse_bounded(body);
  if (!parsed) return refusal("the update feed nests deeper than " + std::to_string(kMaxFeedDepth) + " levels");
  const nlohmann::json& doc = *parsed;
  if (doc.is_discarded() || !doc.is_object()) return refusal("the update feed is not a JSON object");
  const auto* version_text = text_field(doc, "version");
  if (version_text == nullptr) return refusal("the update feed has no version");
  const std::string version = version_text->get<std::string>();
  auto offered = parse_version(version);
  if (!offered) return refusal("the update feed's version is not a semantic version: " + version);
  auto current = parse_version(running);
  if (!current) return refusal("the running version is not a semantic version: " + std::string(running));

  Offer offer;
  offer.version = version;
  if (auto it = doc.find("pub_date"); it != doc.end() && !it->is_null()) {
    if (!it->is_string() || !is_rfc3339(it->get<std::string>())) {
      return refusal("the update feed's pub_date is not an RFC 3339 date: " + it->dump());
    }
    offer.date = it->get<std::string>();
  }
  if (auto it = doc.find("notes"); it != doc.end() && !it->is_null()) {
    if (!it->is_string()) return refusal("the update feed's notes are not a text");
    offer.notes = it->get<std::string>();
  }

  std::optional<Package> package;
  if (auto platforms = doc.find("platforms"); platforms != doc.end()) {
    if (!platforms->is_object()) return refusal("the update feed's platforms are not an object");
    if (auto exact = platforms->find(std::string(platform)); exact != platforms->end()) {
      package = package_of(*exact);
    } else {
      // A key with the installer's kind ("<platform>-<kind>"): the lexically
      // first, so the choice does not depend on the document's key order.
      const std::string prefix = std::string(platform) + "-";
      std::optional<std::string> first;
      for (const auto& [key, value] : platforms->items()) {
        if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 && (!first || key < *first)) {
          first = key;
        }
      }
      if (first) package = package_of((*platforms)[*first]);
    }
  } else {
    package = package_of(doc);
  }
  if (!package) return refusal("the update feed has no package for " + std::string(platform));
  offer.package = std::move(*package);
  offer.raw_json = std::string(body);

  if (compare(*offered, *current) != std::strong_ordering::greater) return std::optional<Offer>{};
  return std::optional<Offer>{std::move(offer)};
}

}  // namespace velatrix::update
