/*
 * Checks how the legal index and the country table are fetched, cached and applied, against a
 * local feed server. A check first asks for the index, which announces a legal version and a
 * country table version; the table then comes from the cache, the packaged copy or a download,
 * depending on the versions saved in GameConfigs. Check steps the world until one of the two
 * callbacks has run, and WaitForTable covers a download that is still going on after onDone.
 * GameConfigs and LegalFeeds hold static state, so the fixture resets it around each test, while
 * Restart resets only the run values and keeps files and saved versions.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "framework/AppSettings.h"
#include "framework/GameConfigs.h"
#include "servers/feeds/FeedServer.h"
#include "servers/feeds/LegalVersionFeed.h"
#include "services/LegalFeeds.h"
#include "services/WebviewManager.h"
#include "tests/support/WorldFixture.h"

namespace {

using vh::servers::FeedReply;
using vh::servers::kCountryTableRoute;
using vh::servers::kLegalIndexRoute;
using vh::servers::LegalIndexJson;
using Regime = GameConfigs::TYPE_COUNTRY_INDEX;

// "us" under consent at 18: told apart from the packaged table's ccpa entry.
constexpr const char* kNewerTable =
    R"({"countries":[{"id":"default","age":13},{"id":"us","type":"consent","age":"18"}]})";
// The age of 20 marks this table: finding it in the gate values shows that the cache was applied
// and not kNewerTable, which has 18.
constexpr const char* kCachedTable = R"({"countries":[{"id":"us","type":"coppa","age":20}]})";

class LegalFeedsTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        // The base comes first because UseSite writes into the data directory.
        WorldTest::SetUp();
        ::unsetenv(AppSettings::kEnvVar);
        GameConfigs::ResetForTesting();
        LegalFeeds::timeoutSeconds = 15;
        vh::servers::ServeLegalVersions(server_);
        UseSite(server_.url());
        StartApp();
    }
    void TearDown() override {
        LegalFeeds::timeoutSeconds = 15;
        GameConfigs::ResetForTesting();
        AppSettings::Reload();
        WorldTest::TearDown();
    }
    // The site is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
    void UseSite(const std::string& site) {
        ASSERT_TRUE(engine::Files::WriteAtomic(
            engine::Files::Data(AppSettings::kDataFile),
            R"({"publicSite":")" + site + R"(","legalFeedSlug":"dravik classics"})"));
        AppSettings::Reload();
    }
    // The run values of a fresh start and the managers' object the requests run on.
    void StartApp() {
        // The start value differs from what "us" gets from the packaged table (ccpa) and from
        // kNewerTable (gdpr), so a change shows that a table was applied. kCachedTable also gives
        // coppa, which is why its test looks at the age instead.
        GameConfigs::eCountryType = Regime::coppa;
        GameConfigs::userAgeGateOverAge = GameConfigs::userAgeGateUnderage = 0;
        // The flag is static and would stay true from an earlier start, making WaitForTable return
        // at once.
        GameConfigs::isUpdateCountryIndexCompleted = false;
        GameConfigs::countryCode.clear();
        GameConfigs::countryCodeOverride = [] { return std::optional<std::string>("us"); };
        engine::GameObject::Create("AppManagers")->AddComponent<WebviewManager>();
        Step();
    }
    // Saved versions, cache files and the server's request counts carry over, which lets a test
    // see what the next start does with them.
    void Restart() {
        RestartWorld();
        StartApp();
    }
    // Runs one check to its action; "done", "error", or "none" when neither ran in time.
    std::string Check(std::function<void()> atDone = nullptr) {
        int done = 0, error = 0;
        LegalFeeds::CheckForUpdateLegal(
            [&, atDone] {
                ++done;
                if (atDone) atDone();
            },
            [&] { ++error; });
        vh::test::StepUntil(
            world(), [&] { return done + error > 0; }, 10);
        // Stepping a little longer gives a wrong second callback time to show up in the count
        // below.
        vh::test::StepFor(world(), 0.1);
        EXPECT_LE(done + error, 1);
        return done ? "done" : error ? "error" : "none";
    }
    // The flag says only that some table was applied. It is also set when a download fails and the
    // packaged table is used, so tests check the source separately.
    void WaitForTable() {
        ASSERT_TRUE(vh::test::StepUntil(world(),
                                        [] { return GameConfigs::isUpdateCountryIndexCompleted; }));
    }
    // Gives nullopt when there is no cache file, which differs from an empty one.
    static std::optional<std::string> Cache() {
        return engine::Files::ReadText(LegalFeeds::PATH_COUNTRYINDEX());
    }
    static std::string Packaged() {
        return engine::Resources::LoadText(LegalFeeds::kPackagedTable).value_or("");
    }
    // A cache of `table` labelled `version`, as an earlier start leaves it.
    static void Cached(const std::string& table, int version) {
        // Both versions get the same number, the state that a successful write of the cache leaves
        // behind.
        ASSERT_TRUE(engine::Files::WriteAtomic(LegalFeeds::PATH_COUNTRYINDEX(), table));
        GameConfigs::SetCountryReferenceVersion(version);
        GameConfigs::SetLastCountryReferenceVersion(version);
    }
    void Index(int legal, int country) {
        server_.AddStaticRoute(kLegalIndexRoute, "/wp-admin/admin-ajax.php",
                               {{"action", "legals2-version"}},
                               FeedReply::Json(LegalIndexJson(legal, country)));
    }

    vh::servers::FeedServer server_;
};

// The index served by default announces legal version 1 and country version 3. The packaged table
// is version 3 too, so it is copied to the cache and no table is requested.
TEST_F(LegalFeedsTest, FirstStartWritesThePackagedCopyAndAppliesIt) {
    EXPECT_EQ(Check([] {
                  // Applied before onDone, with the mark cleared again.
                  EXPECT_TRUE(GameConfigs::isUpdateCountryIndexCompleted);
                  EXPECT_FALSE(GameConfigs::CountryRefenrenceUpdated());
              }),
              "done");
    EXPECT_EQ(Cache(), Packaged());
    EXPECT_EQ(GameConfigs::CountryReferenceVersion(), 3);
    EXPECT_EQ(GameConfigs::LastCountryReferenceVersion(), 3);
    EXPECT_EQ(GameConfigs::eCountryType, Regime::ccpa);
    EXPECT_EQ(engine::Files::ReadText(LegalFeeds::PATH_LEGAL()), LegalIndexJson(1, 3));
    // ASSERT guards the access to the first request below.
    ASSERT_EQ(server_.requestCount(kLegalIndexRoute), 1u);
    EXPECT_EQ(server_.requestCount(kCountryTableRoute), 0u);
    // The slug contains a space, so this also checks that it survives the encoding in the query.
    EXPECT_EQ(server_.requests()[0].queryValue("game"), "dravik classics");
}

TEST_F(LegalFeedsTest, AnOlderAnnouncedVersionReadsTheCache) {
    Cached(kCachedTable, 3);
    // The announced 2 is below the cached 3, so nothing is downloaded and the age of 20 from the
    // cache applies.
    Index(1, 2);
    EXPECT_EQ(Check(), "done");
    EXPECT_EQ(GameConfigs::userAgeGateUnderage, 20);
    EXPECT_EQ(Cache(), kCachedTable);
}

TEST_F(LegalFeedsTest, ANewerTableIsDownloadedAfterOnDone) {
    // Version 4 is above the packaged 3, which triggers the download. The reply is held back 0.2 s
    // so that onDone runs while the table is still on its way.
    Index(1, 4);
    server_.AddStaticRoute(kCountryTableRoute, "/wp-admin/admin-ajax.php", {{"action", "agegate"}},
                           FeedReply::Slow(0.2, FeedReply::Json(kNewerTable)));
    EXPECT_EQ(Check([] { EXPECT_FALSE(GameConfigs::isUpdateCountryIndexCompleted); }), "done");
    WaitForTable();
    EXPECT_EQ(Cache(), kNewerTable);
    EXPECT_EQ(GameConfigs::CountryReferenceVersion(), 4);
    EXPECT_EQ(GameConfigs::LastCountryReferenceVersion(), 4);
    // The table's "consent" type reads as gdpr, and its age, written as the string "18", reads as
    // a number.
    EXPECT_EQ(GameConfigs::eCountryType, Regime::gdpr);
    EXPECT_EQ(GameConfigs::SavedLimitOverAge(), 18);

    // The next start with the same announcement reads that cache and clears the mark.
    Restart();
    EXPECT_EQ(Check(), "done");
    // StartApp set the gate ages to 0, so 18 can only have come from the table read in this start.
    EXPECT_EQ(GameConfigs::userAgeGateUnderage, 18);
    EXPECT_FALSE(GameConfigs::CountryRefenrenceUpdated());
    // The count covers both starts: the second one downloaded nothing.
    EXPECT_EQ(server_.requestCount(kCountryTableRoute), 1u);
}

// Each round fails in another way, and the saved state must stay as if nothing had been
// downloaded. Because the version stays at 3 while 4 is announced, every restart asks again, and
// the request count rises by one per round.
TEST_F(LegalFeedsTest, AFailedOrMalformedTableAppliesThePackagedOneAndIsTriedAgain) {
    const FeedReply bad[] = {FeedReply::Status(500), FeedReply::Json("<html>"),
                             FeedReply::Json(R"({"countries":[{"id":"us","age":"x"}]})"),
                             FeedReply::Refused()};
    Index(1, 4);
    size_t asked = 0;
    for (const auto& reply : bad) {
        server_.Script(kCountryTableRoute, reply, 1);
        EXPECT_EQ(Check(), "done");
        WaitForTable();
        ++asked;
        EXPECT_EQ(server_.requestCount(kCountryTableRoute), asked);
        // The reply with the age "x" is valid JSON but not a valid table, so the content has to be
        // checked before anything is written.
        EXPECT_FALSE(engine::Files::Exists(LegalFeeds::PATH_COUNTRYINDEX()));
        EXPECT_EQ(GameConfigs::CountryReferenceVersion(), 3);
        EXPECT_EQ(GameConfigs::LastCountryReferenceVersion(), -1);
        EXPECT_FALSE(GameConfigs::CountryRefenrenceUpdated());
        EXPECT_EQ(GameConfigs::eCountryType, Regime::ccpa);  // the packaged table's "us"
        Restart();
    }
}

TEST_F(LegalFeedsTest, ANewLegalVersionWithdrawsConsentBeforeOnDone) {
    GameConfigs::SetConsentAccepted(true);
    Cached(Packaged(), 3);
    // Applying the same table beforehand leaves the legal version as the only news in the check.
    // Consent is then set again, so the check starts from true whatever this update did to it.
    GameConfigs::UpdateCountryIndex(Packaged());
    GameConfigs::SetConsentAccepted(true);
    // The legal version goes from 1 to 2 while the country version stays at 3, so no table
    // download is involved.
    Index(2, 3);
    EXPECT_EQ(Check([] {
                  EXPECT_EQ(GameConfigs::LegalReferenceVersion(), 2);
                  EXPECT_TRUE(GameConfigs::LegalReferenceUpdated());
                  EXPECT_FALSE(GameConfigs::ConsentAccepted());
              }),
              "done");
}

// The saved label says 4 but its file is gone. The packaged copy is written in its place and the
// label drops to 3; keeping 4 would make the announced 4 look already cached, and the newer table
// would not be fetched again.
TEST_F(LegalFeedsTest, ADeletedCacheIsRewrittenAndLabelledWithThePackagedVersion) {
    Cached(kNewerTable, 4);
    ASSERT_TRUE(engine::Files::Delete(LegalFeeds::PATH_COUNTRYINDEX()));
    Index(1, 4);
    server_.AddStaticRoute(kCountryTableRoute, "/wp-admin/admin-ajax.php", {{"action", "agegate"}},
                           FeedReply::Json(kNewerTable));
    EXPECT_EQ(Check(), "done");
    EXPECT_EQ(Cache(), Packaged());
    EXPECT_EQ(GameConfigs::CountryReferenceVersion(), 3);
    EXPECT_EQ(GameConfigs::LastCountryReferenceVersion(), 3);
    // So the announced newer table is downloaded again at the next start.
    Restart();
    EXPECT_EQ(Check(), "done");
    WaitForTable();
    EXPECT_EQ(Cache(), kNewerTable);
    EXPECT_EQ(GameConfigs::CountryReferenceVersion(), 4);
}

TEST_F(LegalFeedsTest, AMalformedCacheIsReplacedByThePackagedCopy) {
    // The label equals the announced version 3, so the cache is the table to read, and the cut-off
    // JSON then makes it unusable.
    Cached("{\"countries\":", 3);
    EXPECT_EQ(Check(), "done");
    EXPECT_EQ(Cache(), Packaged());
    EXPECT_TRUE(GameConfigs::isUpdateCountryIndexCompleted);
}

TEST_F(LegalFeedsTest, AFailedIndexIsAFailedDownload) {
    // The list covers a failed status, replies that are not an object, a missing member, and
    // versions that are not whole numbers or do not fit a 32-bit int. The padded reply is well
    // formed and fails only by its size.
    const FeedReply bad[] = {
        FeedReply::Status(500),
        FeedReply::Json("not json"),
        FeedReply::Json("[1,3]"),
        FeedReply::Json(R"({"L":1})"),
        FeedReply::Json(R"({"L":"2x","C":3})"),
        FeedReply::Json(R"({"L":2.5,"C":3})"),
        FeedReply::Json(R"({"L":2,"C":99999999999})"),
        FeedReply::Json(R"({"L":2,"C":3,"pad":")" + std::string(LegalFeeds::kMaxReplyBytes, 'x') +
                        "\"}"),
        FeedReply::Refused(),
    };
    GameConfigs::SetConsentAccepted(true);
    for (const auto& reply : bad) {
        server_.Script(kLegalIndexRoute, reply, 1);
        // The message is cut to 40 characters because the padded body is very long.
        EXPECT_EQ(Check([] {}), "error") << reply.body.substr(0, 40);
        EXPECT_TRUE(GameConfigs::isUpdateCountryIndexCompleted);
        EXPECT_EQ(GameConfigs::eCountryType, Regime::ccpa);
        // Some replies carry a good legal version 2 beside a bad country version. The version
        // staying at 1 shows that an index is taken whole or not at all.
        EXPECT_EQ(GameConfigs::LegalReferenceVersion(), 1);
        EXPECT_TRUE(GameConfigs::ConsentAccepted());
        EXPECT_FALSE(engine::Files::Exists(LegalFeeds::PATH_LEGAL()));
        EXPECT_FALSE(engine::Files::Exists(LegalFeeds::PATH_COUNTRYINDEX()));
        // The rounds share one start, so the flag is cleared by hand for the next.
        GameConfigs::isUpdateCountryIndexCompleted = false;
    }
    // A JSON number and a digit string both read.
    EXPECT_EQ(ReadLegalIndex(R"({"L":"2","C":4,"x":null})")->countryVersion, 4);
}

TEST_F(LegalFeedsTest, OfflineOrWithoutASiteEndsAsAFailedDownload) {
    UseSite("http://127.0.0.1:" + std::to_string(vh::servers::FeedServer::ClosedPort()));
    EXPECT_EQ(Check(), "error");
    EXPECT_TRUE(GameConfigs::isUpdateCountryIndexCompleted);
    GameConfigs::isUpdateCountryIndexCompleted = false;
    // An empty site, plain http to a host that is not loopback, and another scheme all give an
    // empty link, and the check fails without sending a request.
    for (const char* site : {"", "http://feeds.example", "ftp://127.0.0.1"}) {
        UseSite(site);
        EXPECT_EQ(LegalFeeds::LinkLegalFeedIndex(), "") << site;
        EXPECT_EQ(Check(), "error") << site;
        EXPECT_TRUE(GameConfigs::isUpdateCountryIndexCompleted);
    }
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(LegalFeedsTest, ASlowReplyTimesOutAsAFailure) {
    // The limit is far below the 3 s the server waits, so the time-out decides the result.
    LegalFeeds::timeoutSeconds = 0.3;
    server_.Script(kLegalIndexRoute, FeedReply::Slow(3, FeedReply::Json(LegalIndexJson(2, 3))));
    EXPECT_EQ(Check(), "error");
    vh::test::StepFor(world(), 0.5);
    EXPECT_EQ(GameConfigs::LegalReferenceVersion(), 1);

    // A slow table after onDone: the packaged one is applied and nothing is written.
    server_.ClearScripts();
    Index(1, 4);
    server_.Script(kCountryTableRoute, FeedReply::Slow(3, FeedReply::Json(kNewerTable)));
    GameConfigs::isUpdateCountryIndexCompleted = false;
    EXPECT_EQ(Check(), "done");
    WaitForTable();
    EXPECT_FALSE(engine::Files::Exists(LegalFeeds::PATH_COUNTRYINDEX()));
    EXPECT_EQ(GameConfigs::CountryReferenceVersion(), 3);
}

}  // namespace

namespace {

TEST_F(LegalFeedsTest, ATableThatCannotBeCachedIsNotApplied) {
    Index(1, 4);
    server_.AddStaticRoute(kCountryTableRoute, "/wp-admin/admin-ajax.php", {{"action", "agegate"}},
                           FeedReply::Slow(0.2, FeedReply::Json(kNewerTable)));
    // The failure is armed in onDone so that it hits the write of the table. Armed before the
    // check, it could be used up by an earlier write, such as that of the legal index.
    EXPECT_EQ(Check([] { engine::Files::FailNextWriteForTesting(); }), "done");
    WaitForTable();
    EXPECT_FALSE(engine::Files::Exists(LegalFeeds::PATH_COUNTRYINDEX()));
    EXPECT_EQ(GameConfigs::CountryReferenceVersion(), 3);
    // A table is applied only once it is saved, so the run does not follow a table that the cache
    // and the saved version know nothing about.
    EXPECT_EQ(GameConfigs::eCountryType, Regime::ccpa);  // the packaged table
}

}  // namespace
