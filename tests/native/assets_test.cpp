// Serving the embedded interface: address lookups, the policy header and the
// script hashes of the real build.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <brotli/encode.h>

#include <algorithm>
#include <string>
#include <vector>

#include "manifest/manifest.h"
#include "shell/assets.h"

namespace velatrix::shell {
namespace {

// Builds a hash source as a policy header writes it. The 32-byte digest becomes 44 base64
// characters plus the NUL that EVP_EncodeBlock adds, which fits the 64-byte buffer and ends the
// string.
std::string sha256_source(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char b64[64] = {};
  EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

bool ends_with(const std::string& s, const std::string& suffix) {
  // The size test comes first because the subtraction would wrap around for a string shorter than
  // the suffix.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A small table of our own, so every lookup rule has an entry to find.
struct Fixture {
  std::vector<std::string> keys{"/about.html",      "/assets/app-1.js", "/assets/style-2.css",
                                "/docs/index.html", "/index.html",      "/logo.png"};
  std::vector<std::vector<uint8_t>> blobs;
  std::vector<EmbeddedFile> files;
  std::vector<std::string_view> hashes{"'sha256-AAAA'"};
  EmbeddedAssetSet set;

  Fixture() {
    for (const auto& k : keys) {
      // Each body names its own key, so a test can tell from the text alone which file was served.
      std::string body = "body of " + k;
      std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(body.size()) + 16);
      // `n` goes in as the room available and comes out as the compressed size, to which the
      // buffer is then cut.
      size_t n = out.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                            reinterpret_cast<const uint8_t*>(body.data()), &n, out.data());
      out.resize(n);
      blobs.push_back(std::move(out));
    }
    for (size_t i = 0; i < keys.size(); ++i) files.push_back({keys[i], blobs[i]});
    set.files = files;
    set.script_hashes = hashes;
    // Only the start page has a hash of its own, which lets a test tell page hashes from the
    // global ones.
    set.page_script_hashes["/index.html"] = {"'sha256-PAGE'"};
  }
};

// script-src stands between two other directives, so a hash added to the wrong one changes the
// expected text.
constexpr const char* kPolicy = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'";

TEST(Assets, AddressLookups) {
  Fixture f;
  struct Case {
    const char* path;
    const char* key;
    bool policy;
  };
  // Each row gives an address, the key that must answer it and whether a policy header comes
  // along. "/docs" has no file of that name and finds "/docs/index.html", "/about/" loses its
  // slash and finds "/about.html", and an address that matches nothing, even a missing script,
  // gets the start page. The policy is expected on HTML answers only.
  const Case cases[] = {
      {"", "/index.html", true},
      {"/", "/index.html", true},
      {"/markets", "/index.html", true},
      {"/ladder?token=1&popup=true", "/index.html", true},
      {"/settings/", "/index.html", true},
      {"/about", "/about.html", true},
      {"/about/", "/about.html", true},
      {"/docs", "/docs/index.html", true},
      {"/assets/style-2.css", "/assets/style-2.css", false},
      {"/assets/app-1.js", "/assets/app-1.js", false},
      {"/assets/missing-3.js", "/index.html", true},
      {"/logo.png", "/logo.png", false},
  };
  for (const auto& c : cases) {
    // Names the address in a failure message, since all rows share the same expectations.
    SCOPED_TRACE(c.path);
    auto served = serve_asset(f.set, c.path, kPolicy);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->key, c.key);
    // Comparing with the plain text also shows that the body is served decompressed.
    EXPECT_EQ(served->body, std::string("body of ") + c.key);
    EXPECT_EQ(served->content_security_policy.has_value(), c.policy);
  }
  EXPECT_EQ(serve_asset(f.set, "/assets/style-2.css", kPolicy)->content_type, "text/css; charset=utf-8");
  EXPECT_EQ(serve_asset(f.set, "/assets/app-1.js", kPolicy)->content_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(serve_asset(f.set, "/logo.png", kPolicy)->content_type, "image/png");
  EXPECT_EQ(serve_asset(f.set, "/", kPolicy)->content_type, "text/html; charset=utf-8");
}

TEST(Assets, PolicyListsGlobalAndPageHashesInScriptSrc) {
  Fixture f;
  // Compares the whole header, which fixes the order (existing sources, global hashes, page
  // hashes) and shows that the other directives stay as they were.
  EXPECT_EQ(*serve_asset(f.set, "/", kPolicy)->content_security_policy,
            "default-src 'self'; script-src 'self' 'sha256-AAAA' 'sha256-PAGE'; style-src 'self' 'unsafe-inline'");
  // Another page gets the global hashes only.
  EXPECT_EQ(*serve_asset(f.set, "/about", kPolicy)->content_security_policy,
            "default-src 'self'; script-src 'self' 'sha256-AAAA'; style-src 'self' 'unsafe-inline'");
}

// Recomputes the hashes from the embedded files, so a script changed without its listed hash,
// which a browser would then block, fails here.
TEST(EmbeddedInterface, EveryScriptHashIsTheDigestOfItsFile) {
  EmbeddedAssetSet set = manifest::embedded_assets();
  ASSERT_NE(find_asset(set, "/index.html"), nullptr);
  std::vector<std::string> computed;
  for (const auto& file : set.files) {
    auto body = decompress(file);
    ASSERT_TRUE(body.has_value()) << file.path;
    if (ends_with(std::string(file.path), ".js")) computed.push_back(sha256_source(*body));
  }
  // Without this, a table holding no scripts and no hashes would pass the comparison below.
  ASSERT_FALSE(computed.empty());
  std::vector<std::string> listed(set.script_hashes.begin(), set.script_hashes.end());
  // Sorting both sides ignores order but still catches a missing, surplus or repeated hash.
  std::sort(computed.begin(), computed.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, computed);
  // An opening quote, the 7 characters of "sha256-", 44 of base64 and a closing quote make 53.
  for (const auto& h : listed) EXPECT_EQ(h.size(), 53u) << h;
}

TEST(EmbeddedInterface, StartPageHashCoversItsOneInlineScript) {
  EmbeddedAssetSet set = manifest::embedded_assets();
  std::string page = *decompress(*find_asset(set, "/index.html"));
  // The inline script is the one <script> without a src.
  size_t open = page.find("<script>");
  ASSERT_NE(open, std::string::npos);
  // 8 is the length of "<script>". The hash covers the exact bytes between the tags, so spaces and
  // line breaks count as well.
  size_t start = open + 8, end = page.find("</script>", start);
  std::string inline_script = page.substr(start, end - start);
  EXPECT_NE(inline_script.find("classic"), std::string::npos);
  EXPECT_EQ(page.find("<script>", end), std::string::npos) << "only one inline script";

  ASSERT_EQ(set.page_script_hashes.count("/index.html"), 1u);
  // Compares the whole list, so a second hash for this page would fail as well as a wrong one.
  EXPECT_EQ(set.page_script_hashes.at("/index.html"), std::vector<std::string>{sha256_source(inline_script)});

  shell::AppContext ctx = manifest::build_app_context(set);
  // Repeats the check on the assembled application context, to show that the hash reaches the
  // header that is really served.
  auto served = serve_asset(ctx.assets, "/", ctx.manifest.content_security_policy);
  ASSERT_TRUE(served && served->content_security_policy);
  const std::string& csp = *served->content_security_policy;
  EXPECT_NE(csp.find(sha256_source(inline_script)), std::string::npos);
  EXPECT_EQ(csp.find("'unsafe-eval' https:; style-src"), std::string::npos);
  size_t script_src = csp.find("script-src 'self' ");
  ASSERT_NE(script_src, std::string::npos);
  // Looks only at the text from script-src to its semicolon, so an "unsafe" source in another
  // directive does not fail the test. If script-src is the last directive, the count is huge and
  // substr stops at the end of the string.
  EXPECT_EQ(csp.substr(script_src, csp.find(';', script_src) - script_src).find("unsafe"), std::string::npos);
}

TEST(EmbeddedInterface, EveryAddressTheStartPageLinksIsInTheTable) {
  EmbeddedAssetSet set = manifest::embedded_assets();
  std::string page = *decompress(*find_asset(set, "/index.html"));
  std::vector<std::string> linked;
  // Both patterns end in a slash, so relative links and full addresses on other hosts are not
  // collected.
  for (const char* attribute : {"href=\"/", "src=\"/"}) {
    const std::string open(attribute);
    for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
      // Steps back one character to keep the slash: a match of `href="/` at 100 is 7 long, so the
      // address starts at 106 and runs to the closing quote.
      size_t start = at + open.size() - 1, end = page.find('"', start);
      linked.push_back(page.substr(start, end - start));
    }
  }
  // Proves that the scan found a known link; with an empty list the loop below would pass without
  // checking anything.
  EXPECT_NE(std::find(linked.begin(), linked.end(), "/favicon.svg"), linked.end());
  // An address missing from the table would be answered with the start page itself.
  for (const auto& path : linked) EXPECT_NE(find_asset(set, path), nullptr) << path;
}

}  // namespace
}  // namespace velatrix::shell
