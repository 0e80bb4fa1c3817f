/*
 * Checks the URL helpers, which take strings and return an answer or a converted string. Scheme
 * and origin checks run over tables or pairs of near misses, and encoding is tested in both
 * directions. The one state they share is the switch that allows plain HTTP to loopback, which a
 * single test turns on and off again.
 */
#include "engine/net/Url.h"

#include <gtest/gtest.h>

using namespace engine::net;

namespace {

TEST(UrlTest, SchemeChecks) {
    struct Case {
        const char* url;
        bool https, loopbackHttp, httpOrHttps;
    } cases[] = {
        {"https://backend.example/api/", true, false, true},
        {"HTTPS://Backend.Example:8443/x", true, false, true},
        {"http://127.0.0.1:8080/api/", false, true, true},
        {"http://127.0.0.1.example/", false, false, true},
        {"http://localhost/", false, false, true},
        {"http://user@127.0.0.1@evil.example/", false, false, false},  // refused by the parser
        {"ftp://127.0.0.1/", false, false, false},
        {"file:///etc/passwd", false, false, false},
        {"javascript:alert(1)", false, false, false},
        {"backend.example/api", false, false, false},
        {"", false, false, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(IsHttps(c.url), c.https) << c.url;
        EXPECT_EQ(IsLoopbackHttp(c.url), c.loopbackHttp) << c.url;
        EXPECT_EQ(IsHttpOrHttps(c.url), c.httpOrHttps) << c.url;
    }
    EXPECT_TRUE(IsFileUrl("file:///tmp/x"));
}

TEST(UrlTest, LoopbackHttpPassesTheSecureCheckOnlyWhenTestsAllowIt) {
    EXPECT_TRUE(IsSecureOrAllowedLoopback("https://backend.example/"));
    EXPECT_FALSE(IsSecureOrAllowedLoopback("http://127.0.0.1:9/"));
    SetLoopbackHttpAllowed(true);
    EXPECT_TRUE(IsSecureOrAllowedLoopback("http://127.0.0.1:9/"));
    EXPECT_FALSE(IsSecureOrAllowedLoopback("http://backend.example/"));
    // The switch outlives the test, so leaving it on would change the result of tests that run
    // later in the process.
    SetLoopbackHttpAllowed(false);
}

TEST(UrlTest, SameOriginComparesSchemeHostAndPort) {
    // Upper case in the host makes no difference, and a missing port equals the scheme's default,
    // 443 for https.
    EXPECT_TRUE(SameOrigin("https://a.example/x", "https://A.example:443/y"));
    EXPECT_FALSE(SameOrigin("https://a.example/x", "http://a.example/x"));
    EXPECT_FALSE(SameOrigin("http://127.0.0.1:1/", "http://127.0.0.1:2/"));
    EXPECT_FALSE(SameOrigin("https://a.example/", "https://a.example.evil/"));
}

TEST(UrlTest, ComponentsAndFormsEncodeAndDecode) {
    EXPECT_EQ(EncodeComponent("a/b?c d@e.com"), "a%2Fb%3Fc%20d%40e.com");
    EXPECT_EQ(EncodeComponent("Az09-._~"), "Az09-._~");
    // A plus stays a plus by default; only the form mode, chosen by the second argument, turns it
    // into a space.
    EXPECT_EQ(DecodeComponent("a%2Fb+c").value(), "a/b+c");
    EXPECT_EQ(DecodeComponent("a+b", true).value(), "a b");
    EXPECT_FALSE(DecodeComponent("%G1"));
    EXPECT_FALSE(DecodeComponent("abc%2"));

    // The first value holds the form's own separators, so it comes back whole only if they are
    // escaped. The last has no value and must still count as a third field.
    std::vector<FormField> fields{{"gameKey", "k=1&2"}, {"authCode", "4/0 x"}, {"e", ""}};
    std::string body = EncodeForm(fields);
    EXPECT_EQ(body, "gameKey=k%3D1%262&authCode=4%2F0+x&e=");
    auto back = DecodeForm(body);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    EXPECT_EQ((*back)[0].value, "k=1&2");
    EXPECT_EQ((*back)[1].value, "4/0 x");
    EXPECT_FALSE(DecodeForm("a=%zz"));
}

}  // namespace
