/*
 * Turns a request path into a decompressed embedded file with its content type and, for HTML, a
 * content security policy. serve_asset trims the path, tries a few keys in order through
 * find_asset, unpacks the first hit with decompress and lets policy_for_page add the script
 * hashes. Nothing is cached, so each request decompresses again.
 */
#include "shell/assets.h"

#include <algorithm>
#include <array>
#include <vector>

#include <brotli/decode.h>

namespace velatrix::shell {
namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string content_type_of(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".webp", "image/webp"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  for (auto [ext, type] : kTypes) {
    if (ends_with(key, ext)) return std::string(type);
  }
  return "application/octet-stream";
}

}  // namespace

const EmbeddedFile* find_asset(const EmbeddedAssetSet& assets, std::string_view key) {
  // The binary search relies on the files being sorted by path in string_view order; in an
  // unsorted table existing keys could be missed.
  auto it = std::lower_bound(assets.files.begin(), assets.files.end(), key,
                             [](const EmbeddedFile& f, std::string_view k) { return f.path < k; });
  return it != assets.files.end() && it->path == key ? &*it : nullptr;
}

std::optional<std::string> decompress(const EmbeddedFile& file) {
  BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!st) return std::nullopt;
  std::string out;
  size_t avail_in = file.brotli.size();
  const uint8_t* next_in = file.brotli.data();
  BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  std::array<uint8_t, 65536> buf;
  // Each turn empties up to 64 KiB into `out`. Truncated data ends the loop with NEEDS_MORE_INPUT,
  // which the check below turns into nothing.
  while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t avail_out = buf.size();
    uint8_t* next_out = buf.data();
    r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buf.data()), buf.size() - avail_out);
  }
  BrotliDecoderDestroyInstance(st);
  if (r != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

std::string policy_for_page(const EmbeddedAssetSet& assets, std::string_view policy, std::string_view page_key) {
  std::string hashes;
  // Each hash brings its own leading space, so the list fits right after the directive's last
  // source.
  for (std::string_view h : assets.script_hashes) (hashes += ' ') += h;
  if (auto it = assets.page_script_hashes.find(std::string(page_key)); it != assets.page_script_hashes.end()) {
    for (const auto& h : it->second) (hashes += ' ') += h;
  }
  std::string out(policy);
  size_t at = out.find("script-src ");
  // The name must start a directive, not end a longer word. The hashes go before the next `;`, or
  // at the end when there is none.
  if (at != std::string::npos && (at == 0 || out[at - 1] == ' ' || out[at - 1] == ';')) {
    size_t end = out.find(';', at);
    out.insert(end == std::string::npos ? out.size() : end, hashes);
  } else {
    out += "; script-src 'self'" + hashes;
  }
  return out;
}

std::optional<Served> serve_asset(const EmbeddedAssetSet& assets, std::string_view path, std::string_view policy) {
  // "/ladder/?a=1" becomes "ladder" and tries /ladder, /ladder.html, /ladder/index.html, then
  // /index.html.
  std::string p(path.substr(0, path.find_first_of("?#")));
  if (!p.empty() && p.back() == '/') p.pop_back();
  // Tested again because "/" is already empty after the line above.
  if (!p.empty() && p.front() == '/') p.erase(0, 1);
  if (p.empty()) p = "index.html";

  const std::string base = "/" + p;
  const std::array<std::string, 4> candidates{base, base + ".html", base + "/index.html", "/index.html"};
  for (const auto& key : candidates) {
    const EmbeddedFile* file = find_asset(assets, key);
    if (!file) continue;
    auto body = decompress(*file);
    // A damaged entry ends the request instead of falling back to the start page.
    if (!body) return std::nullopt;
    Served s{key, std::move(*body), content_type_of(key), std::nullopt};
    if (ends_with(key, ".html")) s.content_security_policy = policy_for_page(assets, policy, key);
    return s;
  }
  return std::nullopt;
}

}  // namespace velatrix::shell
