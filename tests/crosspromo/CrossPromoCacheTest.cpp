// The router, the GIF downloads and the frame cache against the feed server on 127.0.0.1, over
// a temporary data directory and the manual clock.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/gfx/GifDecoder.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/NumberFormat.h"
#include "engine/io/Prefs.h"
#include "servers/feeds/GifWriter.h"
#include "tests/crosspromo/CrossPromoFixture.h"

namespace {

using vh::servers::FeedReply;
using vh::test::StepUntil;
namespace srv = vh::servers;

// Adds views of the cache to the shared fixture: file text, saved preferences and the order of
// entries. A test scripts the server, starts the manager, waits and then inspects. The tests rely
// on Restart to begin another run over the same cache and preferences while the server's request
// counts start again from zero.
class CrossPromoCacheTest : public vh::test::CrossPromoTest {
protected:
    // A file that cannot be read becomes a visible marker, so a failed comparison shows the cause
    // and a missing file is not taken for an empty one.
    std::string Text(const std::filesystem::path& p) const {
        return engine::Files::ReadText(p).value_or("<missing>");
    }
    // The preference as the file on disk holds it (saved, not only set).
    nlohmann::json SavedPref(const std::string& key) const {
        // The last two arguments turn exceptions off and allow comments. Text that is not JSON,
        // such as the marker for a missing file, gives a discarded value, which the is_object
        // check turns into null.
        const auto doc =
            nlohmann::json::parse(Text(data_->path() / "prefs.json"), nullptr, false, true);
        if (!doc.is_object() || !doc.contains("values") || !doc["values"].contains(key))
            return nullptr;
        // Each preference is an object with its value under v. The document is const, and
        // operator[] on a const object must not be given an absent key, hence the lookups first.
        return doc["values"][key]["v"];
    }
    // Joins id and slot as in "c@1", so one comparison covers both the order of the entries and
    // their numbering.
    std::vector<std::string> Ids() const {
        std::vector<std::string> out;
        for (const auto& e : manager->listObj())
            out.push_back(e.ad_id + "@" + std::to_string(e.index));
        return out;
    }
    // A first run that completes the cache.
    void CompleteOnce() {
        // The wait has to come before Restart, because the callers count on a finished cache and a
        // restart in the middle of the downloads would leave them a partial one.
        StartManager();
        ASSERT_TRUE(WaitForFrames());
        Restart();
    }
};

TEST_F(CrossPromoCacheTest, EnabledEntriesAreDownloadedDecodedAndCachedAtomically) {
    // With b disabled, c moves up to slot 1. The checks on slot 1 below therefore concern c, whose
    // GIF is built from Games()[2].
    Serve(Games(/*bEnabled=*/false));
    StartManager();
    ASSERT_TRUE(WaitForFrames());
    EXPECT_EQ(Ids(), (std::vector<std::string>{"a@0", "c@1"}));
    EXPECT_EQ(GifRequests("b"), 0u);
    EXPECT_EQ(RouterRequests(), 1u);
    // Frames can be ready in memory before their files are on disk, so the writer is flushed
    // before any file is compared.
    manager->FlushFiles();

    // Frame files are the encoder's output of the decoded frames; nothing temporary is left.
    const std::string gif = srv::CrossPromoGameGif(Games()[2]);
    auto decoded =
        engine::GifDecoder::Decode(reinterpret_cast<const uint8_t*>(gif.data()), gif.size());
    ASSERT_TRUE(decoded);
    for (size_t n = 0; n < decoded->frames.size(); ++n) {
        const auto png = engine::ImageConversion::EncodePNG(decoded->width, decoded->height,
                                                            engine::TextureFormat::RGBA32,
                                                            decoded->frames[n].rgba.data());
        EXPECT_EQ(engine::Files::ReadAll(Cache("1/CrossPromo_" + std::to_string(n) + ".png")), png)
            << "frame " << n;
    }
    // Two enabled entries take slots 0 and 1; a third folder would mean that the disabled entry
    // had been given a slot.
    EXPECT_FALSE(engine::Files::Exists(Cache("2")));
    EXPECT_EQ(TmpFiles(), std::vector<std::string>{});
    EXPECT_EQ(Text(Cache("1/CrossPromo.bytes")), gif);
    // One delay in seconds for each of the twelve frames, joined by dashes.
    EXPECT_EQ(Text(Cache("0/CrossPromo_delay.txt")),
              "0.08-0.08-0.08-0.08-0.08-0.08-0.08-0.08-0.08-0.08-0.08-0.08");
    EXPECT_EQ(Text(Cache("RouterMeta.json")),
              srv::CrossPromoRouterJson(Games(false), server->url()));
    EXPECT_EQ(SpriteFrames::instance().GetSpriteFrame(1).size(), decoded->frames.size());
    // Each flag write is saved at once; the language follows the completed download.
    EXPECT_EQ(SavedPref(CrossPromoManager::kCompletedKey), 1);
    EXPECT_EQ(SavedPref(CrossPromoManager::kHasCacheKey), 1);
    EXPECT_EQ(SavedPref(CrossPromoManager::kVersionKey), "1");
    EXPECT_EQ(SavedPref(CrossPromoManager::kLanguageKey), "English");

    // The router and GIF requests carry nothing of the player or the device.
    for (const auto& r : server->requests()) {
        EXPECT_TRUE(r.rawQuery.empty()) << r.target;
        for (const auto& [name, value] : r.headers) {
            EXPECT_EQ(value.find(engine::SystemInfo::deviceUniqueIdentifier()), std::string::npos)
                << name;
            EXPECT_NE(name, "Cookie");
            EXPECT_NE(name, "Authorization");
        }
    }
}

TEST_F(CrossPromoCacheTest, AnAppEndingRightAfterTheDownloadLeavesEveryFrameFileWhole) {
    StartManager();
    ASSERT_TRUE(WaitForFrames());
    world_.reset();  // the manager goes with its world: its writer finishes and is joined
    // The manager was destroyed together with the world, so the pointer must not outlive it.
    manager = nullptr;
    // There is no FlushFiles call in this test: tearing down the world alone has to get all 36
    // frame files (3 entries of 12) onto disk, each of them decodable.
    for (int k = 0; k < 3; ++k) {
        const std::string folder = std::to_string(k) + "/";
        ASSERT_TRUE(engine::Files::Exists(Cache(folder + "CrossPromo_delay.txt"))) << k;
        for (int n = 0; n < 12; ++n) {
            const auto png =
                engine::Files::ReadAll(Cache(folder + "CrossPromo_" + std::to_string(n) + ".png"));
            ASSERT_TRUE(png) << k << "/" << n;
            EXPECT_TRUE(engine::ImageConversion::Decode(*png)) << k << "/" << n;
        }
    }
    EXPECT_EQ(TmpFiles(), std::vector<std::string>{});
    RestartWorld();
}

TEST_F(CrossPromoCacheTest, ALaterStartLoadsTheCacheAndDownloadsOnlyWhatIsMissing) {
    CompleteOnce();
    // The frame images of slot 1 stay, but without its delay file the entry is unusable. Only b,
    // which owns that slot, should be fetched again.
    ASSERT_TRUE(engine::Files::Delete(Cache("1/CrossPromo_delay.txt")));
    StartManager();
    ASSERT_TRUE(WaitForFrames());
    EXPECT_EQ(GifRequests("a"), 0u) << "entry 0 from the cache";
    EXPECT_EQ(GifRequests("b"), 1u) << "entry 1 downloaded again";
    EXPECT_EQ(GifRequests("c"), 0u);
    EXPECT_EQ(SpriteFrames::instance().GetSpriteFrame(0).size(), 12u);

    // A changed system language downloads everything again.
    Restart();
    // The cache is complete at this point, so the stored language, English against French, is the
    // only reason left to download all three again.
    engine::Application::SetSystemLanguage(engine::SystemLanguage::French);
    StartManager();
    ASSERT_TRUE(WaitForFrames());
    EXPECT_EQ(GifRequests(), 3u);
    EXPECT_EQ(engine::Prefs::GetString(CrossPromoManager::kLanguageKey), "French");
}

TEST_F(CrossPromoCacheTest, OfflineStartsUseTheCacheOrWaitForTheNetwork) {
    CompleteOnce();
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    StartManager();
    ASSERT_TRUE(WaitForFrames());
    EXPECT_EQ(server->requestCount(), 0u) << "filled from the cache without a request";
    EXPECT_EQ(SpriteFrames::instance().GetSpriteFrame(2).size(), 12u);

    // Without a completed cache the manager waits for the network, the flag down meanwhile.
    Restart();
    // Only the flag is cleared while the files stay on disk. This shows that the flag, and not the
    // presence of files, decides whether an offline start may use the cache.
    engine::Prefs::SetInt(CrossPromoManager::kCompletedKey, 0);
    StartManager();
    Settle();
    EXPECT_FALSE(CrossPromoManager::completedCreateGif);
    EXPECT_EQ(server->requestCount(), 0u);
    // The waiting manager has to notice the network by itself; StartManager is not called a second
    // time.
    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(WaitForFrames());
    EXPECT_EQ(RouterRequests(), 1u);
}

TEST_F(CrossPromoCacheTest, AFailingRouterFallsBackToTheCacheOncePerRun) {
    CompleteOnce();
    server->Script(srv::kCrossPromoRouterRoute, FeedReply::Refused());
    StartManager();
    // A stale flag from the last run does not count: only this run's frames raise it.
    EXPECT_TRUE(CrossPromoManager::storedCompletedCreateGif());
    // The stored flag is still up from the previous run, but the flag of this run must be down
    // after the first step and rise only once the cached frames are loaded.
    Step();
    EXPECT_FALSE(CrossPromoManager::completedCreateGif);
    ASSERT_TRUE(WaitForFrames());
    EXPECT_EQ(SpriteFrames::instance().GetSpriteFrame(1).size(), 12u);
    EXPECT_EQ(GifRequests(), 0u);

    // The cache gone as well: one router request, then the run gives up.
    Restart();
    // remove_all returns the number of deleted entries, so a result above zero proves that there
    // was a cache to lose.
    ASSERT_TRUE(std::filesystem::remove_all(Cache()) > 0);
    StartManager();
    Settle(1);
    // The count stays at one after settling: a fallback that finds no cache does not send the
    // manager back to the router.
    EXPECT_EQ(RouterRequests(), 1u);
    EXPECT_FALSE(CrossPromoManager::completedCreateGif);
    EXPECT_EQ(manager->listObj().size(), 0u);
}

TEST_F(CrossPromoCacheTest, ServerFailuresLeaveTheStripEmptyOrFailOnlyTheirEntry) {
    struct Case {
        const char* name;
        FeedReply reply;
    } routerCases[] = {
        {"refused", FeedReply::Refused()},
        {"404", FeedReply::Status(404)},
        {"empty", FeedReply::Json("")},
        {"truncated", FeedReply::Truncated(srv::CrossPromoRouterJson(Games(), "http://x"))},
        {"not JSON", FeedReply::Json("<html>gone</html>")},
        {"not an object", FeedReply::Json("[1, 2]")},
        {"no router member", FeedReply::Json(R"({"other_router": {"ads": ["a"]}})")},
    };
    for (const Case& c : routerCases) {
        // A fresh run without earlier scripts, so the single router request counted below belongs
        // to this case alone.
        Restart();
        server->ClearScripts();
        server->Script(srv::kCrossPromoRouterRoute, c.reply);
        StartManager();
        Settle(0.5);
        // No run in this loop completes, so there is never a cache to fall back on and the flag
        // has to stay down.
        EXPECT_FALSE(CrossPromoManager::completedCreateGif) << c.name;
        EXPECT_EQ(GifRequests(), 0u) << c.name;
        EXPECT_EQ(RouterRequests(), 1u) << c.name;
    }

    // One GIF failing (404, truncated, slow past nothing): the others still arrive.
    for (const Case& c :
         {Case{"404", FeedReply::Status(404)},
          Case{"truncated", FeedReply::Truncated(srv::CrossPromoGameGif(Games()[0]))},
          Case{"not a GIF", FeedReply::Text("GIF89a?")}}) {
        Restart();
        // The previous case left two finished entries behind. Clearing the files and the stored
        // version makes this run request all three GIFs again.
        std::filesystem::remove_all(Cache());
        engine::Prefs::SetString(CrossPromoManager::kVersionKey, "");
        server->ClearScripts();
        // The final 1 limits the script to one reply: the first GIF request gets the bad answer,
        // and the other two get the normal one.
        server->Script(srv::kCrossPromoGifRoute, c.reply, 1);
        StartManager();
        // The completed flag never rises in these cases, so the wait is for the three requests
        // instead. Settling afterwards gives the last replies time to be handled.
        ASSERT_TRUE(StepUntil(world(), [&] { return GifRequests() == 3; })) << c.name;
        Settle(0.5);
        EXPECT_EQ(manager->completeCount(), 2) << c.name;
        EXPECT_FALSE(CrossPromoManager::completedCreateGif) << c.name;
    }
}

TEST_F(CrossPromoCacheTest, AFormatErrorEndsTheParseAfterTheVersionWasWritten) {
    std::string router = srv::CrossPromoRouterJson(Games(), server->url(), "7");
    // Replaces the twelve characters of the first width member with a string. The text is still
    // valid JSON, so the failure comes from the type of the field and not from the JSON parser.
    router.replace(router.find("\"width\": 300"), 12, "\"width\": \"wide\"");
    ServeRouter(router);
    StartManager();
    Settle(0.5);
    // The version and RouterMeta.json are stored before the entries are read, so both survive the
    // error, while the entry list stays empty and no download starts.
    EXPECT_EQ(engine::Prefs::GetString(CrossPromoManager::kVersionKey), "7");
    EXPECT_EQ(Text(Cache("RouterMeta.json")), router);
    EXPECT_EQ(manager->listObj().size(), 0u);
    EXPECT_EQ(GifRequests(), 0u);
    EXPECT_FALSE(CrossPromoManager::completedCreateGif);
}

TEST_F(CrossPromoCacheTest, ThePlatformRouterWinsAndAWrongUrlFailsItsEntryOnly) {
    vh::test::LogCapture log;
    // The ordered variant keeps members in the order they were served, where plain json would sort
    // them by key, so the document differs only by the edits below.
    nlohmann::ordered_json doc =
        nlohmann::ordered_json::parse(srv::CrossPromoRouterJson(Games(), server->url()));
    // Lists c before a, omits b and carries version 2, so the entry order and the stored version
    // both show which router was used.
    doc["dravik_router-android"] = {{"ads", {"c", "a"}}, {"version", "2"}};
    // Only the scheme is wrong, and that is enough for IsGifUrl to refuse the address, so no
    // request for a may reach the server.
    doc["a"]["url"] = "ftp://127.0.0.1/a.gif";
    ServeRouter(doc.dump());
    StartManager();
    // Only c can complete. Settling after that gives the failed entry time to raise the flag, if
    // it were going to, before the flag is checked.
    ASSERT_TRUE(StepUntil(world(), [&] { return manager->completeCount() == 1; }));
    Settle(0.3);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"c@0", "a@1"}));
    EXPECT_EQ(engine::Prefs::GetString(CrossPromoManager::kVersionKey), "2");
    EXPECT_TRUE(log.Contains("Wrong URL!"));
    EXPECT_EQ(GifRequests("a"), 0u);
    EXPECT_FALSE(CrossPromoManager::completedCreateGif);
}

TEST_F(CrossPromoCacheTest, TheLanguageIsStoredOnlyOnceTheDownloadsComplete) {
    // The delayed replies open a window in which all the requests have arrived but no download has
    // finished. Each entry gets the same picture, since only the timing matters here.
    server->Script(
        srv::kCrossPromoGifRoute,
        FeedReply::Slow(0.4, FeedReply::Status(200, srv::CrossPromoGameGif(Games()[0]))));
    StartManager();
    ASSERT_TRUE(StepUntil(world(), [&] { return GifRequests() == 3; }));
    // Inside that window the version is already stored from the router answer, while the language
    // still has to wait for the last GIF.
    EXPECT_EQ(engine::Prefs::GetString(CrossPromoManager::kVersionKey), "1");
    EXPECT_EQ(engine::Prefs::GetString(CrossPromoManager::kLanguageKey), "");
    ASSERT_TRUE(WaitForFrames());
    EXPECT_EQ(engine::Prefs::GetString(CrossPromoManager::kLanguageKey), "English");
}

TEST_F(CrossPromoCacheTest, DelaysFollowTheDeviceFormatAndAreReadWithEither) {
    srv::GifPicture picture{2, 2, {0xFF0000, 0x00FF00}, {}};
    // Delays are given in hundredths of a second: 4 is written to the file as 0,04 and 10 as 0,1,
    // without a trailing zero.
    for (int cs : {4, 10}) {
        srv::GifPictureFrame f;
        f.width = f.height = 2;
        f.indices = {0, 1, 1, 0};
        f.delayCentiseconds = cs;
        picture.frames.push_back(f);
    }
    const std::string gif = srv::EncodeGif(picture);
    server->Script(srv::kCrossPromoGifRoute, FeedReply::Status(200, gif));
    // Set before the start because the delay file is written with the separator in force at that
    // moment. The dash between delays keeps a decimal comma unambiguous.
    engine::NumberFormat::SetDecimalSeparator(',');
    StartManager();
    ASSERT_TRUE(WaitForFrames());
    manager->FlushFiles();
    EXPECT_EQ(Text(Cache("0/CrossPromo_delay.txt")), "0,04-0,1");

    // Read back on a device of the other kind.
    Restart();
    engine::NumberFormat::SetDecimalSeparator('.');
    // Being offline forces the frames to come from the cache, so the delays read below are parsed
    // from text with a comma on a device that uses a point.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    StartManager();
    ASSERT_TRUE(WaitForFrames());
    const auto frames = SpriteFrames::instance().GetGifFrame(2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_FLOAT_EQ(frames[0].delay, 0.04f);
    EXPECT_FLOAT_EQ(frames[1].delay, 0.1f);

    // An unreadable delay or a missing frame file fails that entry only.
    Restart();
    // The first delay still parses and the second does not, so one bad part is enough to fail slot
    // 0. Slot 1 loses its second frame image, which leaves slot 2 as the only entry to complete.
    ASSERT_TRUE(engine::Files::WriteAtomic(Cache("0/CrossPromo_delay.txt"), "0,04-x"));
    ASSERT_TRUE(engine::Files::Delete(Cache("1/CrossPromo_1.png")));
    StartManager();
    Settle(0.5);
    EXPECT_EQ(manager->completeCount(), 1);
    EXPECT_FALSE(CrossPromoManager::completedCreateGif);
}

TEST_F(CrossPromoCacheTest, TheUrlPatternKeepsItsMeaning) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://cdn.example.com/gifs/a.gif", true},
        {"http://127.0.0.1:8080/crosspromo/gif/a.gif", true},
        {"https://host.example/a.gif?v=2&x=1", true},
        {"https://a-b.example", true},
        {"https://host.example/", false},  // must end in a word character
        {"https://host", true},            // the dot matches any character
        {"https://host.example/a#b", true},
        {"https://ab", false},  // at least three characters after the scheme
        {"https://host.example/a.gif ", false},
        {"ftp://host.example/a.gif", false},
        {"https//host.example/a.gif", false},
        {"HTTPS://host.example/a.gif", false},  // the scheme as written
        {"", false},
    };
    // The whole address has to match: the row with a trailing space fails although the text before
    // the space would pass.
    for (const Case& c : cases) EXPECT_EQ(CrossPromoManager::IsGifUrl(c.url), c.ok) << c.url;
    EXPECT_FALSE(CrossPromoManager::IsGifUrl("https://" + std::string(5000, 'a') + ".example"));
}

}  // namespace
