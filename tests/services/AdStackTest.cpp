// The ad stack's start: which stack the ad choice picks, the privacy records in order, the
// network's start and what follows it, over the ad network's stand-in and the collector.
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/sdk/DeviceIds.h"
#include "platform/sdk/SdkJournal.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/NotificationManager.h"
#include "tests/services/ServicesFixture.h"

namespace {

namespace sdk = platform::sdk;
using Regime = GameConfigs::TYPE_COUNTRY_INDEX;

// Flattens the recorded calls, in call order, to "op value", or to the bare op when the value is
// empty. The filter compares the op alone, so Ops("Load") still returns "Load video" with its op
// in front. With no argument every call is returned, which lets a test compare the whole sequence.
std::vector<std::string> Ops(const std::string& op = "") {
    std::vector<std::string> out;
    for (const auto& c : sdk::AdsSdk::calls())
        if (op.empty() || c.op == op) out.push_back(c.op + (c.value.empty() ? "" : " " + c.value));
    return out;
}

// Looks only at the batch still waiting in the manager. An event that has already been flushed
// reads as not queued, so this has to be asked before a flush.
bool Queued(AnalyticsManager* analytics, AnalyticsManager::EEvent type) {
    for (const auto& e : analytics->mListEvent)
        if (e.Type == type) return true;
    return false;
}

class AdStackTest : public svc::ServicesTest {
protected:
    // Consent as the age gate leaves it, under a regime, with an ad choice.
    static void Choose(bool genericAds, Regime regime) {
        // These are static settings, so they outlive the managers and carry over to the next table
        // row until set again. Both tests call this before ads->Init(), whose calls depend on the
        // choice.
        GameConfigs::eCountryType = regime;
        GameConfigs::SetIsAdTypeGeneric(genericAds);
        GameConfigs::SetConsentAccepted(true);
    }
};

// The two inputs act separately. The generic flag decides the stack, the banner placement,
// nonbehavioral and the consent value; the regime decides only the category, "privacy" under ccpa
// and "gdpr" under the other two. Consent is accepted in every row, yet a generic row still
// records "false", because that value follows the ad choice.
TEST_F(AdStackTest, TheAdChoicePicksTheStackAndTheRegimeTheConsentRecord) {
    struct Case {
        bool generic;
        Regime regime;
        const char* stack;
        const char* banner;
        const char* nonbehavioral;
        const char* consentCategory;
        const char* consent;
    };
    const Case cases[] = {
        // A fresh install: generic ads, the saved regime's default (coppa).
        {true, Regime::coppa, "child_directed", "bannerkids", "true", "gdpr", "false"},
        {false, Regime::ccpa, "normal", "banner", "false", "privacy", "true"},
        {false, Regime::gdpr, "normal", "banner", "false", "gdpr", "true"},
        {true, Regime::ccpa, "child_directed", "bannerkids", "true", "privacy", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stack) + " / " + c.consentCategory);
        UseCollectorServer();
        MakeManagers();
        Choose(c.generic, c.regime);
        engine::SystemInfo::SetAndroidSdkLevel(33);
        // The capture has to exist before Init, or the version line and any id written during the
        // start would be missed.
        vh::test::LogCapture log;
        ads->Init();
        EXPECT_TRUE(ads->isInited());
        EXPECT_EQ(ads->bannerPlacementID(), c.banner);

        // The records in order, debug off, the start; ad_init and the reminders right after.
        EXPECT_EQ(Ops(), (std::vector<std::string>{"SetMetaData user", "SetMetaData privacy",
                                                   std::string("SetMetaData ") + c.consentCategory,
                                                   "SetDebugMode false", "DeclareGame child",
                                                   "DeclareGame normal", "Initialize false"}));
        const auto journal = sdk::SdkJournal::entries();
        const auto init = std::find(journal.begin(), journal.end(), "ads.Initialize");
        ASSERT_NE(init, journal.end());
        // The search begins at the network's entry, not at the start of the journal, so finding
        // the plugin's entry also proves that it came later.
        EXPECT_NE(std::find(init, journal.end(), "notifications.plugin.Initialize"), journal.end())
            << "the reminders start after the network's start";
        EXPECT_TRUE(Queued(analytics, AnalyticsManager::EEvent::ad_init));
        EXPECT_TRUE(notifications->_inited) << "without waiting for the network's answer";
        EXPECT_TRUE(log.Contains("ad network " + sdk::AdsSdk::version()));
        EXPECT_TRUE(Ops("Load").empty()) << "nothing loads before the network has started";

        // What the network got: the records and which stack, never the id.
        const auto got = Collected("ads");
        // Seven calls were made but four records arrive: the debug switch and the two game
        // declarations are not sent on. The assertion also guards the indexing below.
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0].params,
                  (sdk::OrderedParams{{"category", "user"}, {"nonbehavioral", c.nonbehavioral}}));
        EXPECT_EQ(got[1].params, (sdk::OrderedParams{{"category", "privacy"}, {"mode", "mixed"}}));
        EXPECT_EQ(got[2].params,
                  (sdk::OrderedParams{{"category", c.consentCategory}, {"consent", c.consent}}));
        EXPECT_EQ(got[3].name, "initialize");
        EXPECT_EQ(got[3].params, (sdk::OrderedParams{{"stack", c.stack}, {"test_mode", "false"}}));
        EXPECT_EQ(got[3].advertisingId.has_value(), !c.generic)
            << "the device's id only goes to the normal stack";
        for (const auto& r : got)
            for (const auto& [k, v] : r.params) {
                EXPECT_NE(v, kAdGame);
                EXPECT_NE(v, kAdGameKids);
            }
        // Log lines are searched for the ids as substrings, since an id could sit inside a longer
        // message; the record values above are compared whole.
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.find(kAdGame), std::string::npos) << line;
            EXPECT_EQ(line.find(kAdGameKids), std::string::npos) << line;
        }

        // Once started, both full-screen placements load; a second Init asks nothing more.
        ASSERT_TRUE(FrameUntil([] { return sdk::AdsSdk::loaded("rewardedVideo"); }));
        EXPECT_EQ(Ops("Load"), (std::vector<std::string>{"Load video", "Load rewardedVideo"}));
        EXPECT_TRUE(sdk::AdsSdk::loaded("video"));
        // Counted after both loads have been requested, so anything the second Init adds, at once
        // or within the five frames, changes the number.
        const size_t calls = sdk::AdsSdk::calls().size();
        ads->Init();
        Frame(5);
        EXPECT_EQ(sdk::AdsSdk::calls().size(), calls) << "a second Init changes nothing";
        EXPECT_TRUE(sdk::AdsSdk::Banner::isLoaded()) << "the banner loads on its own";

        server.reset();
        sdk::Collector::Reset();
        RestartApp(0);
        sdk::AdsSdk::ResetForTesting();
        sdk::SdkJournal::Clear();
        engine::Prefs::DeleteAll();
    }
}

// A network that does not start, or no game id in the settings: nothing loads, every show ends
// in its failure and done actions, and the reminders start all the same.
TEST_F(AdStackTest, WithoutAStartedNetworkEveryShowFailsAndTheRemindersStillStart) {
    // The failing start runs first because the settings override is written in the second pass and
    // the loop does not undo it.
    for (bool missingId : {false, true}) {
        SCOPED_TRACE(missingId ? "no game id" : "the start fails");
        if (missingId) WriteSettings({{"KestrelAds_GameID_Android_COPPA", ""}});
        // The settings are read again after the override is written, and before Choose, so that
        // the reset cannot wipe the regime and ad choice.
        GameConfigs::ResetForTesting();
        GameConfigs::LoadConfig();
        MakeManagers();
        Choose(true, Regime::coppa);
        sdk::AdsSdk::ScriptInitialize(false);
        vh::test::LogCapture log;
        ads->Init();
        // A fixed number of frames, as there is no event to wait for: the checks below are mostly
        // about things that must not happen.
        Frame(10);
        EXPECT_TRUE(notifications->_inited);
        EXPECT_TRUE(Ops("Load").empty());
        // The start is scripted to fail in both passes, but without an id it is not even
        // requested, hence zero calls against one.
        EXPECT_EQ(Ops("Initialize").size(), missingId ? 0u : 1u);
        EXPECT_TRUE(log.Contains(missingId
                                     ? "no ad-network game id (\"KestrelAds_GameID_Android_COPPA\")"
                                     : "the ad network did not start"));

        std::vector<std::string> seen;
        EXPECT_TRUE(ads->interstitialController->ShowAdsInterstitial(
            [&] { seen.push_back("finished"); }, [&] { seen.push_back("skipped"); },
            [&] { seen.push_back("failed"); }, [&] { seen.push_back("done"); }));
        ads->rewardedVideoController->ShowAdsRewardedVideo(
            [&] { seen.push_back("reward"); }, nullptr, [&] { seen.push_back("video failed"); },
            [&] { seen.push_back("video done"); }, nullptr, nullptr);
        Frame(3);
        // The exact list also shows that no finished, skipped or reward action ran, and that each
        // show's failure comes before its done.
        EXPECT_EQ(seen, (std::vector<std::string>{"failed", "done", "video failed", "video done"}));
        EXPECT_FALSE(ads->rewardedVideoController->preventInterstitialAdShow);
        EXPECT_FALSE(sdk::AdsSdk::showing());
        RestartApp(0);
        sdk::AdsSdk::ResetForTesting();
    }
}

}  // namespace
