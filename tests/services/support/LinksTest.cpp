// The URL table's language columns and rows, the fixed and default links, and the "Legals"
// feed fetched from the feed server.
#include <gtest/gtest.h>

#include "engine/io/Device.h"
#include "engine/io/Resources.h"
#include "platform/sdk/CountryDetectorAndroid.h"
#include "servers/feeds/LegalsFeed.h"
#include "tests/services/support/SupportFixture.h"

namespace supporttest {
namespace {

using engine::SystemLanguage;
using vh::servers::FeedReply;
using vh::servers::FeedServer;

// A twelve-column row: "<name>,<prefix>0,...,<prefix>11".
std::string Row(const std::string& name, const std::string& prefix) {
    std::string row = name;
    for (int i = 0; i < 12; ++i) row += "," + prefix + std::to_string(i);
    return row + "\n";
}

class LinksTest : public SupportWebTest {
protected:
    void TearDown() override {
        CountryDetectorAndroid::SetDeviceCountryPlugin(nullptr);
        SupportWebTest::TearDown();
    }
    // A fresh manager (its language column and table are worked out anew).
    WebviewManager* Fresh() {
        engine::Destroy(web->gameObject());
        Step();
        MakeManagers();
        return web;
    }
};

TEST_F(LinksTest, LanguageColumnFromTheSystemLanguageAndTheCountry) {
    struct Case {
        SystemLanguage language;
        const char* country;
        int column;
    };
    const Case cases[] = {{SystemLanguage::Dutch, "CA", 7},    {SystemLanguage::English, "CA", 8},
                          {SystemLanguage::Romanian, "GB", 0}, {SystemLanguage::English, "FR", 0},
                          {SystemLanguage::English, "AU", 2},  {SystemLanguage::Chinese, "ZZ", 1},
                          {SystemLanguage::Japanese, "US", 9}, {SystemLanguage::Spanish, "GB", 3},
                          {SystemLanguage::Russian, "", 11}};
    int asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        engine::Application::SetSystemLanguage(c.language);
        std::string country = c.country;
        CountryDetectorAndroid::SetDeviceCountryPlugin([&asked, country] {
            ++asked;
            return country;
        });
        Fresh();
        asked = 0;
        EXPECT_EQ(web->LanguageIndex(), c.column);
        EXPECT_EQ(web->LanguageIndex(), c.column);
        // The English columns ask the country again at every call; the others never.
        const bool english = c.column <= 2 || c.column == 8;
        EXPECT_EQ(asked, english ? 2 : 0);
    }
    // The country can move an English column later in the run.
    engine::Application::SetSystemLanguage(SystemLanguage::English);
    std::string country = "GB";
    CountryDetectorAndroid::SetDeviceCountryPlugin([&country] { return country; });
    Fresh();
    EXPECT_EQ(web->LanguageIndex(), 0);
    country = "US";
    EXPECT_EQ(web->LanguageIndex(), 1);
}

TEST_F(LinksTest, GetUrlCellsDefaultsAndTheirLogLines) {
    engine::Application::SetSystemLanguage(SystemLanguage::French);  // column 4
    // A quoted comma, the "\n" token, a repeated row (the last wins), an empty line, a short row
    // and an empty cell; CR LF line ends.
    engine::Resources::Override("Configs/URL",
                                "Name,en-GB,en-US,en-AU,es,fr,de,it,nl,en-CA,ja,pt-BR,ru\r\n" +
                                    Row("Old", "https://a/") +
                                    "Old,x,x,x,x,\"https://q/a,b\",x,x,x,x,x,x,x\r\n" +
                                    "Break,x,x,x,x,first\\nsecond,x,x,x,x,x,x,x\r\n" + "\r\n" +
                                    "Short,x,x\r\n" + "Empty,x,x,x,x,,x,x,x,x,x,x,x\r\n");
    Fresh();
    struct Case {
        const char* key;
        const char* expected;
        const char* logLine;  // "" for none
    };
    const Case cases[] = {
        {"Old", "https://q/a,b", ""},
        {"Break", "first\nsecond", ""},
        {"Empty", "", ""},  // an empty cell is an empty link, not the default
        {"Missing", "default", "ERROR - NO URL FOUND FOR KEY Missing"},
        {"Short", "default", "ERROR - NO URL FOUND FOR KEY Short language 4 with error"},
        {"Name", "fr", ""},  // the heading row is one more row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        vh::test::LogCapture log;
        EXPECT_EQ(web->GetURL(c.key, "default"), c.expected);
        if (*c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine));
        } else
            EXPECT_TRUE(log.lines().empty());
    }
    ASSERT_NE(web->DictURL(), nullptr);
    EXPECT_TRUE(web->DictURL()->Contains(""));  // the empty line

    // No table: the default and the second log line; the resource is asked for again.
    engine::Resources::RemoveOverride("Configs/URL");
    const auto root = engine::Resources::root();
    engine::Resources::SetRoot(root / "no-such-folder");
    Fresh();
    {
        vh::test::LogCapture log;
        EXPECT_EQ(web->GetURL("Old", "default"), "default");
        EXPECT_TRUE(log.Contains("ERROR - NO URL FOUND FOR KEY Old language 4 with error"));
    }
    engine::Resources::SetRoot(root);
    EXPECT_EQ(web->GetURL("Social Feed", "default"),
              "https://www.varnhold.example/games/dravik-collection/?t=fr");
}

TEST_F(LinksTest, FixedAndDefaultLinks) {
    engine::Resources::Override("Configs/URL", "Name,a\n");
    Fresh();
    const std::string site = WebviewManager::kPublicSite;
    // The news link has its "/" between "/games" and the slug.
    EXPECT_EQ(web->LinkNews(), site + "/games/dravik-collection/?t=us");
    EXPECT_EQ(web->LinkCheckNews(),
              site + "/wp-admin/admin-ajax.php?action=latestarticle&t=us&game=dravik-collection");
    EXPECT_EQ(web->LinkLegalFeedIndex(),
              site + "/wp-admin/admin-ajax.php?action=legals2-version&game=dravik-classics");
    EXPECT_EQ(web->LinkCountryRegulationIndex(),
              site + "/wp-admin/admin-ajax.php?action=agegate&game=dravik-classics");
    EXPECT_EQ(web->LinkPrivacyPolicy(), site + "/legals/en-pp/");
    EXPECT_EQ(web->LinkTermsOfService(), site + "/legals/english-us-terms-of-use/");
    EXPECT_EQ(web->LinkContact(), "https://help.varnhold.example/hc/en/requests/new");
    EXPECT_EQ(web->LinkFAQ(),
              "https://help.varnhold.example/hc/en-us/categories/360001234567-Dravik-Collection");
    // The shop's campaign parameters stay after "#", as the shop expects them.
    EXPECT_EQ(web->LinkTolvoShop(),
              "https://shop.varnhold.example/collections/dravik-collection#utm_source=VARNHOLD"
              "&utm_medium=Banner&utm_campaign=dravik_collection&utm_content=VarnholdStore");

    // The packaged table's rows, on the public site the settings name.
    engine::Resources::RemoveOverride("Configs/URL");
    WriteSettings({{"publicSite", "http://127.0.0.1:8123/"}});
    Fresh();
    EXPECT_EQ(web->LinkNews(), "http://127.0.0.1:8123/games/dravik-collection/?t=us");
    EXPECT_EQ(web->LinkPrivacyPolicy(), "http://127.0.0.1:8123/legals/en-pp/");
}

// The "Legals" feed from the feed server, which the settings' public site points at.
class LegalsFeedTest : public LinksTest {
protected:
    void SetUp() override {
        LinksTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(feeds.running());
        vh::servers::ServeLegals(feeds, R"({"PP":"https://legal.example/pp-2"})");
        WriteSettings({{"publicSite", feeds.url()}});
        Fresh();
        web->feedTimeoutSeconds = 1;
        defaults = {web->LinkPrivacyPolicy(), web->LinkTermsOfService()};
    }
    struct Outcome {
        int done = 0, error = 0;
    };
    // Loads the links and waits for the callback (and a little longer, for a second one).
    Outcome Load() {
        Outcome o;
        web->LoadLink([&] { ++o.done; }, [&] { ++o.error; });
        StepUntil([&] { return o.done + o.error > 0; }, 5);
        StepUntil([] { return false; }, 0.05);
        return o;
    }
    FeedServer feeds;
    std::pair<std::string, std::string> defaults;
};

TEST_F(LegalsFeedTest, APresentMemberReplacesItsLinkAndOnlyThat) {
    Outcome o = Load();
    EXPECT_EQ(o.done, 1);
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(web->LinkPrivacyPolicy(), "https://legal.example/pp-2");
    EXPECT_EQ(web->LinkTermsOfService(), defaults.second);
    ASSERT_EQ(feeds.requestCount(vh::servers::kLegalsRoute), 1u);
    EXPECT_EQ(feeds.requests()[0].queryValue("lang"), "us");  // the language column's cell
}

TEST_F(LegalsFeedTest, FailuresRunOnErrorOnceAndKeepTheLinks) {
    struct Case {
        const char* name;
        FeedReply reply;
        const char* logLine;
    };
    const Case cases[] = {
        {"404", FeedReply::Status(404, "Not Found"), "HTTP 404"},
        {"not an object", FeedReply::Json("[1,2]"), "not a JSON object"},
        {"not JSON", FeedReply::Text("<html>maintenance</html>"), "not a JSON object"},
        {"time-out", FeedReply::Slow(3, FeedReply::Json(R"({"PP":"https://late/"})")),
         "did not answer in time"},
        {"cut short", FeedReply::Truncated(R"({"PP":"https://cut.example/pp"})"), ""},
        {"refused", FeedReply::Refused(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feeds.ClearScripts();
        feeds.Script(vh::servers::kLegalsRoute, c.reply);
        vh::test::LogCapture log;
        Outcome o = Load();
        EXPECT_EQ(o.error, 1);
        EXPECT_EQ(o.done, 0);
        EXPECT_EQ(web->LinkPrivacyPolicy(), defaults.first);
        EXPECT_EQ(web->LinkTermsOfService(), defaults.second);
        if (*c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine));
        }
    }
}

TEST_F(LegalsFeedTest, AMemberThatIsNotAnHttpsLinkIsIgnoredAndLogged) {
    feeds.Script(vh::servers::kLegalsRoute,
                 FeedReply::Json(R"({"PP":"http://plain.example/pp","TOU":42,"X":"y"})"));
    vh::test::LogCapture log;
    Outcome o = Load();
    EXPECT_EQ(o.done, 1);
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(web->LinkPrivacyPolicy(), defaults.first);
    EXPECT_EQ(web->LinkTermsOfService(), defaults.second);
    EXPECT_TRUE(log.Contains("the feed's \"PP\" is not an https link: ignored"));
    EXPECT_TRUE(log.Contains("the feed's \"TOU\" is not an https link: ignored"));
}

TEST_F(LegalsFeedTest, NoLegalsCellOrNoPublicSiteSendsNothing) {
    engine::Resources::Override("Configs/URL", Row("Social Feed", "https://s/"));
    Fresh();
    {
        vh::test::LogCapture log;
        Outcome o = Load();
        EXPECT_EQ(o.error, 1);
        EXPECT_EQ(o.done, 0);
        EXPECT_TRUE(log.Contains("ERROR - NO URL FOUND FOR KEY Legals"));
    }
    engine::Resources::RemoveOverride("Configs/URL");
    WriteSettings({{"publicSite", ""}});
    Fresh();
    Outcome o = Load();
    EXPECT_EQ(o.error, 1);
    EXPECT_EQ(feeds.requestCount(), 0u);
}

}  // namespace
}  // namespace supporttest
