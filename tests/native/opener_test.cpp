// Which addresses the open-address service accepts, on the manifest's scope.
#include <gtest/gtest.h>

#include "manifest/opener_scope.h"
#include "shell/opener_scope.h"
#include "shell/permissions.h"

namespace velatrix::shell {
namespace {

TEST(OpenerScope, MatchesParsedAddressesNotPrefixes) {
  // The scope comes from the manifest itself, so changing an allowed address there can require a
  // change in the table below.
  const OpenerScope scope = manifest::opener_scope();
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://polymarket.com/", true},
      {"https://polymarket.com", true},
      {"https://polymarket.com/tos", true},
      {"https://polymarket.com/event/some-event/deep?x=1#top", true},
      {"https://POLYMARKET.com/privacy", true},
      {"https://polymarket.com:443/privacy", true},
      {"https://help.polymarket.com/en/articles/geoblocking", true},
      // the interface's four links
      {"https://polymarket.com/tos", true},
      {"https://polymarket.com/privacy-policy", true},
      {"https://help.polymarket.com/en/articles/13364163-geographic-restrictions", true},
      {"https://reveal.magic.link/polymarket", true},
      {"https://discord.gg/velatrix", true},
      {"https://x.com/velatrix", true},
      // plain HTTP, other ports, look-alike hosts, user parts
      {"http://polymarket.com/tos", false},
      {"https://polymarket.com:8443/tos", false},
      {"https://polymarket.com.evil.example/tos", false},
      {"https://evilpolymarket.com/", false},
      {"https://www.polymarket.com/", false},
      {"https://polymarket.com@evil.example/", false},
      {"https://user:pw@polymarket.com/", false},
      // exact addresses stay exact
      {"https://discord.gg/velatrix/more", false},
      {"https://discord.gg/velatrixx", false},
      {"https://discord.gg/velatrix?ref=1", false},
      {"https://x.com/velatrix/status/1", false},
      {"https://reveal.magic.link/other", false},
      {"https://reveal.magic.link/polymarket/more", false},
      {"https://discord.gg/", false},
      // no other schemes
      {"mailto:someone@polymarket.com", false},
      {"tel:+5511999999999", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"velatrix://app/index.html", false},
      {"", false},
      {"polymarket.com/tos", false},
  };
  // Uses EXPECT with the address as its message, so one run lists every address that is judged
  // wrongly.
  for (const auto& c : cases) EXPECT_EQ(opener_allows(scope, c.url), c.allowed) << c.url;
}

TEST(OpenerScope, PatternBelowAPathKeepsToThatPath) {
  // The slash before the star belongs to the pattern: "/docs/a/b" lies below it, while "/docsx"
  // merely starts with the same letters.
  OpenerScope scope{{"https://example.org/docs/*"}};
  EXPECT_TRUE(opener_allows(scope, "https://example.org/docs/a/b"));
  EXPECT_FALSE(opener_allows(scope, "https://example.org/docsx"));
  EXPECT_FALSE(opener_allows(scope, "https://example.org/"));
}

TEST(ShellGrants, LabelPatterns) {
  // A label without a star must be equal as a whole, so "main2" does not inherit what is granted
  // to "main".
  EXPECT_TRUE(label_matches("main", "main"));
  EXPECT_FALSE(label_matches("main", "main2"));
  EXPECT_TRUE(label_matches("ladder-*", "ladder-m1x-0-abc"));
  // The star also stands for nothing, so the bare prefix "ladder-" matches; "ladder" lacks the
  // hyphen and does not.
  EXPECT_TRUE(label_matches("ladder-*", "ladder-"));
  EXPECT_FALSE(label_matches("ladder-*", "ladder"));
  // Letter case counts in labels, unlike in the host names above.
  EXPECT_FALSE(label_matches("ladder-*", "Ladder-1"));
}

}  // namespace
}  // namespace velatrix::shell
