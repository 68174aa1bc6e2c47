#include "bulletin/url.h"

#include <gtest/gtest.h>

namespace xj {
namespace {

TEST(Url, SplitsTheAddressForTheRequest) {
  const struct {
    const char* url;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"http://myhost", "myhost", 80, "/"},
      {"HTTP://MyHost:8080/a/B?x=1", "myhost", 8080, "/a/B?x=1"},
      {"https://myhost/p", "myhost", 443, "/p"},
      {"HTTPS://MyHost:8443/Q", "myhost", 8443, "/Q"},
      {"myhost/p", "myhost", 80, "/p"},
      {"myhost", "myhost", 80, "/"},
      {"http://127.0.0.1:8231/bulletin?v=1.3", "127.0.0.1", 8231, "/bulletin?v=1.3"},
      // The path starts at the first "/" after the host, even when the
      // host's name also occurs in the scheme.
      {"http://h/x/http://h2/y", "h", 80, "/x/http://h2/y"},
      {"https://tp:81/p", "tp", 81, "/p"},
      {"myhost/p?from=http://x/", "x", 80, "/"},  // a second scheme counts, as in the host
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlHost(c.url), c.host);
    EXPECT_EQ(UrlPort(c.url), c.port);
    EXPECT_EQ(UrlPath(c.url), c.path);
  }
}

TEST(Url, RequestFlagsFollowTheScheme) {
  EXPECT_EQ(HttpRequestFlags("http://myhost/p", true), 0x80204010u);
  EXPECT_EQ(HttpRequestFlags("HTTP://MyHost:8080/a", false), 0x80204010u);
  EXPECT_EQ(HttpRequestFlags("https://myhost/p", true), 0x80A00010u);
  EXPECT_EQ(HttpRequestFlags("HTTPS://myhost/p", false), 0x80A03010u);
  EXPECT_EQ(HttpRequestFlags("myhost/p", true), 0x80204010u);
}

}  // namespace
}  // namespace xj
