/*
 * Checks how the text of a metadata document becomes the ads, images and play text the kit uses,
 * mostly by calling the parser directly without a server. ParseMetadata looks up the router, picks
 * the key for the app's version, follows it to the meta object and collects the ads listed there,
 * choosing a main image for the screen. Its result has three forms that the tests keep apart: an
 * error, success without metadata, and success with metadata. Version order, image file names and
 * the host settings are tested on their own.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/VLQPromo.h"
#include "crosspromo/VLQPromoDataParser.h"
#include "crosspromo/VLQPromoSettings.h"
#include "tests/crosspromo/PromoFixture.h"

namespace {

using Json = VLQPromoDataParser::Json;
using P = VLQPromoDataParser;
using vh::test::AdSpec;
using vh::test::MetadataDocument;

// A bad text marks the test as failed but still returns a null value, because gtest's ASSERT
// macros cannot be used in a function that returns something.
Json Doc(const std::string& text) {
    auto doc = P::ParseJson(text);
    EXPECT_TRUE(doc) << text;
    return doc.value_or(Json());
}

VLQPromoVersion V(const char* text) {
    auto v = VLQPromoVersion::Parse(text);
    EXPECT_TRUE(v) << text;
    return v.value_or(VLQPromoVersion());
}

// The default version 1.3.0 lies above the router key 1.0 used in most documents here, so that key
// is chosen as the highest below and not as an equal one.
VLQPromoConfiguration Config(const char* version = "1.3.0") {
    VLQPromoConfiguration c;
    c.LanguageId = "en";
    c.AppVersion = V(version);
    c.RouterPropertyName = "promo_router";
    return c;
}

// Fixes the screen at 1920 by 1080, so main image choice does not vary between the document tests.
auto Parse(const std::string& text, const char* version = "1.3.0") {
    return P::ParseMetadata(text, Config(version), 1920, 1080);
}

TEST(VersionRouterTest, TheEqualKeyElseTheHighestBelowElseNone) {
    // For app 1.3.0 the keys 1.0 and 1.2.5 are below and 2.0 is above, so 1.2.5 wins. The case
    // with 2.0 before 1.x needs the keys walked in document order: sorted, 1.x would come first
    // and fail the parse.
    struct Case {
        const char* router;
        const char* app;
        std::optional<std::string> chosen;
    } cases[] = {
        {R"({"1.0": "a", "1.2.5": "b", "2.0": "c"})", "1.3.0", "1.2.5"},
        {R"({"1.0": "a", "1.2.5": "b", "2.0": "c"})", "2.0", "2.0"},
        {R"({"1.0": "a", "1.2.5": "b", "2.0": "c"})", "0.9", std::nullopt},
        {R"({"2.0": "c", "1.x": "bad"})", "2.0", "2.0"},  // chosen at once: the walk stops
        {R"({"1.2": "a", "1.2.0": "b"})", "1.2.0", "1.2.0"},
        {R"({"1.2": "a", "1.2.1": "b"})", "1.2.0", "1.2"},  // 1.2 is below 1.2.0
        {R"({"1.2.0": "a"})", "1.2", std::nullopt},         // and 1.2.0 above 1.2
        {R"({"1.2.3.4": "a", "1.2.3": "b"})", "1.2.3.5", "1.2.3.4"},
        {R"({"1.9": "a", "1.10": "b"})", "1.11", "1.10"},  // parts compare as numbers
        {R"({})", "1.0", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = P::ParseVersionRouter(Doc(c.router), V(c.app));
        ASSERT_TRUE(got.ok()) << c.router << ": " << got.error();
        EXPECT_EQ(got.value(), c.chosen) << c.router << " for " << c.app;
    }
    // No key equals 9.0, so the walk goes through the whole router and meets the bad key. One
    // part, five parts, a letter or an empty part make a key invalid, even when a good key came
    // before it.
    for (const char* router : {R"({"1.0": "a", "1.x": "b"})", R"({"1": "a"})",
                               R"({"1.2.3.4.5": "a"})", R"({"v1.0": "a"})", R"({"1..2": "a"})"}) {
        auto got = P::ParseVersionRouter(Doc(router), V("9.0"));
        EXPECT_FALSE(got.ok()) << router;
        EXPECT_NE(got.error().find("no version"), std::string::npos) << got.error();
    }
    // A version has two to four parts made of digits only. Signs and surrounding blanks are
    // refused, and so is a part too large for a 32-bit integer.
    for (const char* bad : {"", "1", "1.", ".1", "1.-2", "a.b", " 1.2", "1.2 ", "1.99999999999"})
        EXPECT_FALSE(VLQPromoVersion::Parse(bad)) << bad;
    EXPECT_EQ(V("1.2.3.4").ToString(), "1.2.3.4");
    // A missing part ranks below a zero. This is why a router holding just 1.2.0 has nothing for
    // app 1.2, while a key 1.2 does serve app 1.2.0.
    EXPECT_LT(V("1.2"), V("1.2.0"));
    EXPECT_LT(V("1.2.0"), V("1.2.0.0"));
}

TEST(MetadataTest, AWholeDocumentGivesItsUsableAdsInOrder) {
    auto parsed =
        Parse(MetadataDocument("https://cdn.vlq.example/", vh::test::ThreeAds(), true, "moss"));
    // Success alone does not mean there is metadata: the result may be ok and empty, so both
    // layers are checked before the value is read.
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    ASSERT_TRUE(parsed.value());
    // Refers into the parse result, which has to stay alive as long as this reference is used.
    const VLQPromoMetaData& m = *parsed.value();
    EXPECT_TRUE(m.IsSystemEnabled);
    EXPECT_EQ(m.launchButtonMeta.FirstAd, "moss");
    EXPECT_EQ(m.PressToPlayString, "PLAY FOR FREE");
    ASSERT_EQ(m.allAds.size(), 3u);
    EXPECT_EQ(m.allAds[0].Name, "comet");
    EXPECT_EQ(m.allAds[2].Name, "tide");
    const VLQPromoAd& comet = m.allAds[0];
    EXPECT_EQ(comet.StoreURL, "market://details?id=com.vlq.comet");
    EXPECT_EQ(comet.IconTexture.URL, "https://cdn.vlq.example/comet_icon.png");
    EXPECT_EQ(comet.IconTexture.Resolution.x, 256);
    EXPECT_EQ(comet.FullScreenTexture.URL, "https://cdn.vlq.example/comet_main.jpg");
    // The local name is made from the whole URL, host prefix included, and not from the file name
    // at its end.
    EXPECT_EQ(comet.FullScreenTexture.LocalFileName,
              VLQPromoTexture::FileNameFor("https://cdn.vlq.example/comet_main.jpg"));
}

TEST(MetadataTest, DocumentsWithoutTheirPartsAreRejectedAndFormatErrorsEndTheParse) {
    const std::string ad =
        R"("a": {"enabled": 1, "storelink": "https://store.example/a",
                 "iconimage": {"width": 64, "height": 64, "url": "https://cdn.example/i"},
                 "mainimages": [{"width": 1920, "height": 1080, "url": "https://cdn.example/m"}]})";
    // Puts a router, an optional meta object and one usable ad into a document. As the ad is good,
    // a case can fail only through the part it changes.
    auto doc = [&](const std::string& router, const std::string& meta) {
        return "{" + router + (meta.empty() ? "" : ", " + meta) + ", " + ad + "}";
    };
    const std::string router = R"("promo_router": {"1.0": "meta"})";
    // These documents lack something the parser needs, or have it in the wrong shape. That counts
    // as having no metadata and is not an error, even for text that is not JSON at all.
    struct Case {
        std::string text;
        const char* why;
    } rejected[] = {
        {"not json", "not JSON"},
        {R"(["promo_router"])", "not an object"},
        {doc(R"("other_router": {"1.0": "meta"})", R"("meta": {"Ads": ["a"]})"), "no router"},
        {doc(R"("promo_router": ["1.0"])", R"("meta": {"Ads": ["a"]})"), "router not an object"},
        {doc(R"("promo_router": {"2.0": "meta"})", R"("meta": {"Ads": ["a"]})"), "no version"},
        {doc(router, R"("other": {"Ads": ["a"]})"), "no meta root"},
        {doc(router, R"("meta": {"SystemEnabled": 1})"), "no Ads"},
        {doc(router, R"("meta": {"SystemEnabled": 1, "Ads": "a"})"), "Ads not a list"},
    };
    for (const auto& c : rejected) {
        auto got = Parse(c.text);
        EXPECT_TRUE(got.ok()) << c.why << ": " << got.error();
        EXPECT_FALSE(got.value()) << c.why;
    }
    // Here the needed parts exist but a value has a bad format, which ends the whole parse with an
    // error. In the first case 1.0 is below 1.3.0 but not equal to it, so the walk goes on and
    // reaches 1.x.
    struct Failed {
        std::string text;
        const char* why;
    } failed[] = {
        {doc(R"("promo_router": {"1.0": "meta", "1.x": "m2"})", R"("meta": {"Ads": ["a"]})"),
         "a key that is no version"},
        {doc(router, R"("meta": {"SystemEnabled": true, "Ads": ["a"]})"), "a boolean flag"},
        {"{" + router + R"(, "meta": {"Ads": ["b"]}, "b": {"enabled": 1, "storelink": "https://s",
            "iconimage": {"width": 1.5, "height": 64, "url": "u"}, "mainimages": [{}]}})",
         "a fractional width"},
    };
    for (const auto& c : failed) EXPECT_FALSE(Parse(c.text).ok()) << c.why;
    // The router name goes through the platform rule; the router's keys are used as written.
    auto platform = Parse(doc(R"("promo_router-android": {"1.0": "meta"}, "promo_router": 3)",
                              R"("meta": {"Ads": ["a"]})"));
    // The plain promo_router is the number 3 and would give no metadata, so a value here proves
    // that the name with the -android suffix was preferred.
    ASSERT_TRUE(platform.ok());
    EXPECT_TRUE(platform.value());
}

TEST(MetadataTest, AdsWithoutTheirPartsAreLeftOut) {
    // Takes each value as raw JSON text, so a case can pass an empty quoted URL or a negative
    // number as it would stand in a document.
    auto image = [](const char* w, const char* h, const char* url) {
        return std::string(R"({"width": )") + w + R"(, "height": )" + h + R"(, "url": )" + url +
               "}";
    };
    const std::string icon = image("64", "64", R"("https://cdn.example/i")");
    const std::string main = image("1920", "1080", R"("https://cdn.example/m")");
    // The Ads list names x, kept and y. The case's members go into x, kept is complete, and y has
    // no object in the document, so it must be skipped too.
    auto adWith = [&](const std::string& members) {
        return R"({"promo_router": {"1.0": "meta"}, "meta": {"Ads": ["x", "kept", "y"]},
                   "kept": {"enabled": 1, "storelink": "https://s.example/k", "iconimage": )" +
               icon + R"(, "mainimages": [)" + main + R"(]}, "x": {)" + members + "}}";
    };
    const std::string store = R"("storelink": "https://s.example/x")";
    const std::string icons = R"("iconimage": )" + icon;
    const std::string mains = R"("mainimages": [)" + main + "]";
    // Each case lacks or spoils one part of x. A width of zero or below merely drops the image,
    // unlike the fractional width in the test above, which is an error. In the last case both list
    // entries are unusable, so no main image remains.
    struct Case {
        std::string members;
        const char* why;
    } cases[] = {
        {store + ", " + icons + ", " + mains, "no enabled"},
        {R"("enabled": 0, )" + store + ", " + icons + ", " + mains, "not enabled"},
        {R"("enabled": 1, )" + icons + ", " + mains, "no store link"},
        {R"("enabled": 1, "storelink": "", )" + icons + ", " + mains, "an empty store link"},
        {R"("enabled": 1, "storelink": "http://s.example/x", )" + icons + ", " + mains,
         "a plain http store link"},
        {R"("enabled": 1, "storelink": "javascript:void0", )" + icons + ", " + mains,
         "a script link"},
        {R"("enabled": 1, )" + store + ", " + mains, "no icon"},
        {R"("enabled": 1, )" + store + R"(, "iconimage": )" + image("0", "64", R"("u")") + ", " +
             mains,
         "an icon of width 0"},
        {R"("enabled": 1, )" + store + ", " + icons, "no main images"},
        {R"("enabled": 1, )" + store + ", " + icons + R"(, "mainimages": [])", "an empty list"},
        {R"("enabled": 1, )" + store + ", " + icons + R"(, "mainimages": [)" +
             image("1920", "1080", R"("")") + "]",
         "a main image without url"},
        {R"("enabled": 1, )" + store + ", " + icons + R"(, "mainimages": [)" +
             image("-1920", "1080", R"("u")") + ", 7]",
         "a negative width and no image"},
    };
    for (const auto& c : cases) {
        auto got = Parse(adWith(c.members));
        ASSERT_TRUE(got.ok()) << c.why << ": " << got.error();
        ASSERT_TRUE(got.value()) << c.why;
        // Asserted so that the index on the next line is valid. One ad left means that neither x
        // nor y got in and that their faults did not harm kept.
        ASSERT_EQ(got.value()->allAds.size(), 1u) << c.why;
        EXPECT_EQ(got.value()->allAds[0].Name, "kept") << c.why;
    }
    // The scheme is matched without regard to case.
    for (const char* link : {"market://details?id=com.vlq.x", "MARKET://details?id=x",
                             "HTTPS://play.example/x", "https://apps.example/app/id1"})
        EXPECT_TRUE(P::IsStoreLink(link)) << link;
    // Plain http, other schemes, a single slash, a leading blank and a scheme with nothing after
    // it are all refused.
    for (const char* link : {"http://play.example/x", "https://", "file:///etc/passwd",
                             "intent://x", "market:/x", " https://x"})
        EXPECT_FALSE(P::IsStoreLink(link)) << link;
}

TEST(MetadataTest, TheMainImageIsTheOneThatFitsTheScreenBest) {
    // Gives the URL of the chosen image, or the word none when the parse succeeds but no entry is
    // usable.
    auto pick = [](const std::string& list, int w, int h) -> std::string {
        const Json images = Doc(list);
        auto got = P::ParseMainImage(&images, w, h);
        EXPECT_TRUE(got.ok()) << got.error();
        return got.value() ? got.value()->URL : "none";
    };
    const std::string exact = R"({"width": 1920, "height": 1080, "url": "exact"})";
    const std::string small = R"({"width": 1334, "height": 750, "url": "small"})";
    const std::string large = R"({"width": 2208, "height": 1242, "url": "large"})";
    const std::string tall = R"({"width": 1536, "height": 2048, "url": "tall"})";
    EXPECT_EQ(pick("[" + small + ", " + exact + ", " + large + "]", 1920, 1080), "exact");
    // Both images have a ratio of 56 hundredths, like the screen, so size has to decide: large is
    // 288 pixels wider than the screen, small 586 narrower. The next line swaps them to show that
    // list order plays no part.
    EXPECT_EQ(pick("[" + small + ", " + large + "]", 1920, 1080), "large");
    EXPECT_EQ(pick("[" + large + ", " + small + "]", 1920, 1080), "large");
    // Height over width gives 133 for tall and 56 for small. The landscape screen has 56 and takes
    // small; the portrait screen below has 133 and takes tall.
    EXPECT_EQ(pick("[" + tall + ", " + small + "]", 1920, 1080), "small");
    EXPECT_EQ(pick("[" + tall + ", " + small + "]", 1536, 2048), "tall");
    // Entries that are not objects and images without a positive size are passed over, not
    // reported as errors.
    EXPECT_EQ(pick(R"([7, "x", {"width": 0, "height": 5, "url": "u"}])", 1920, 1080), "none");
    EXPECT_EQ(pick("[" + small + "]", 1280, 720), "small");

    // Whole hundredths, ties to even.
    EXPECT_EQ(P::RatioHundredths(1080, 1920), 56);  // 56.25
    // An exact half goes to the even neighbour, so 56.5 drops to 56 while 57.5 rises to 58.
    // Ordinary rounding up would give 57 here and change which images count as equal in shape.
    EXPECT_EQ(P::RatioHundredths(113, 200), 56);    // 56.5
    EXPECT_EQ(P::RatioHundredths(115, 200), 58);    // 57.5
    EXPECT_EQ(P::RatioHundredths(1135, 2000), 57);  // 56.75
    // The first argument is divided by the second, so a ratio can exceed 100: 204800 / 1536 is
    // 133.33, which gives 133.
    EXPECT_EQ(P::RatioHundredths(2048, 1536), 133);
    // A zero divisor yields 0 and is not divided by.
    EXPECT_EQ(P::RatioHundredths(5, 0), 0);
    // A screen of 113 / 200 (0.565) counts as 0.56, and so does an image of 111 / 200 (0.555).
    EXPECT_EQ(pick(R"([{"width": 200, "height": 116, "url": "58"},
                       {"width": 200, "height": 111, "url": "56"}])",
                   200, 113),
              "56");
}

TEST(MetadataTest, ThePlayTextFallsBackToTheDefault) {
    // The text for the language with the platform suffix comes first, then the plain language,
    // then the default. An empty text counts as missing, so an empty en falls through to the
    // default, and with no usable default there is no text. A value that is not an object gives
    // none either.
    struct Case {
        const char* texts;
        std::optional<std::string> got;
    } cases[] = {
        {R"({"en": "PLAY NOW", "default": "PLAY FOR FREE"})", "PLAY NOW"},
        {R"({"en": "", "default": "PLAY FOR FREE"})", "PLAY FOR FREE"},
        {R"({"fr": "JOUER", "default": "PLAY FOR FREE"})", "PLAY FOR FREE"},
        {R"({"en-android": "TAP TO PLAY", "en": "PLAY NOW"})", "TAP TO PLAY"},
        {R"({"en": ""})", std::nullopt},
        {R"({"fr": "JOUER", "default": ""})", std::nullopt},
        {R"("PLAY")", std::nullopt},
    };
    for (const auto& c : cases) {
        const Json root = Doc(std::string(R"({"PressToPlayString": )") + c.texts + "}");
        EXPECT_EQ(P::FindPressToPlayString(&root, "en"), c.got) << c.texts;
    }
    // A missing root is allowed and simply has no text.
    EXPECT_EQ(P::FindPressToPlayString(nullptr, "en"), std::nullopt);
}

TEST(MetadataTest, LocalFileNamesAreTheUrlsHashInUpperCaseHexadecimal) {
    // These names are what saved images are found by on later runs. If the hash or its formatting
    // changed, images already on disk would no longer match and would be fetched again. The last
    // case has six digits because its two leading zeros are dropped.
    struct Case {
        const char* url;
        const char* name;
    } cases[] = {
        {"", "811C9DC5"},
        {"a", "E40C292C"},
        {"foobar", "BF9CF968"},
        {"https://cdn.vlq.example/ads/comet/icon.png", "A1C39169"},
        {"https://cdn.vlq.example/ads/50.png", "BD37F8"},  // no leading zeros
    };
    for (const auto& c : cases) EXPECT_EQ(VLQPromoTexture::FileNameFor(c.url), c.name) << c.url;
    // The constructor fills in the same name from its URL; the size has no part in it.
    EXPECT_EQ(VLQPromoTexture("a", 1, 2).LocalFileName, "E40C292C");
}

TEST(MetadataTest, TheMetadataHostsAreSettings) {
    VLQPromoSettings s;
    EXPECT_EQ(s.ProductionURL(), "https://promo.vlq.example/info");
    EXPECT_EQ(s.DevelopmentURL(), "http://dev-promo.vlq.example:8080/info");
    // A host given without a scheme gets https for production. The development host below brings
    // its own scheme, and its trailing slash is dropped so that the path does not start with two.
    s.metadataHost = "promo.example:8443";
    s.metadataHostDev = "http://127.0.0.1:4321/";
    EXPECT_EQ(s.ProductionURL(), "https://promo.example:8443/info");
    EXPECT_EQ(s.DevelopmentURL(), "http://127.0.0.1:4321/info");
}

// Takes the shared fixture for its settings file and its server, which the plain tests above do
// without.
class PromoSettingsTest : public vh::test::PromoTest {};

TEST_F(PromoSettingsTest, UnusableHostsKeepTheirDefaults) {
    // The first host is plain http to a machine other than this one, the second contains a blank.
    // Each falls back to its own default.
    WriteSettings("http://promo.example", "dev host");
    auto s = VLQPromoSettings::Load();
    EXPECT_EQ(s.ProductionURL(), "https://promo.vlq.example/info") << "plain http only to loopback";
    EXPECT_EQ(s.DevelopmentURL(), "http://dev-promo.vlq.example:8080/info");
    // Refusing both hosts leaves the request timeout as it was.
    EXPECT_EQ(s.requestTimeoutSeconds, kTimeoutSeconds);
    // The test server is plain http on loopback, which production accepts. The development host
    // may use plain http to other machines as well.
    WriteSettings(server->url(), "http://dev-promo.example:9000");
    s = VLQPromoSettings::Load();
    EXPECT_EQ(s.ProductionURL(), server->url("/info"));
    EXPECT_EQ(s.DevelopmentURL(), "http://dev-promo.example:9000/info");
}

}  // namespace
