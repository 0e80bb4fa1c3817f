// The analytics batch: when it is handed to the analytics service, in what form, and the app
// starts it counts.
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/PushSdk.h"
#include "services/AnalyticsManager.h"
#include "services/FirebaseManager.h"
#include "tests/services/ServicesFixture.h"

namespace {

using platform::sdk::AnalyticsSdk;
using Params = AnalyticsManager::Params;

// Picks out the event calls, since the service's list also holds others such as SetUserProperty.
// The result is a copy and counts everything since the last reset, so a test that flushes twice
// sees the sum of both.
std::vector<AnalyticsSdk::Call> Logged() {
    std::vector<AnalyticsSdk::Call> out;
    for (const auto& c : AnalyticsSdk::calls())
        if (c.op == "LogEvent") out.push_back(c);
    return out;
}

class AnalyticsBatchTest : public svc::ServicesTest {};

TEST_F(AnalyticsBatchTest, FlushTenSecondsAfterTheFourthEventAndAtOnceAtTheFifth) {
    StartWithConsent();
    // The events fall at 0, 2, 4 and 6 s and the loop ends at 8 s. The last one puts the flush at
    // 16 s: the next run stops at 15.9 s and the one after at 16.1 s. A timer left at the first
    // event would have fired at 10 s.
    for (int i = 0; i < 4; ++i) {
        analytics->LeaderboardOpen();
        Run(2);
    }
    // Each event moved the flush to 10 s after itself: 8 s after the fourth, nothing yet.
    Run(7.9);
    EXPECT_TRUE(Logged().empty());
    EXPECT_EQ(analytics->mListEvent.size(), 4u);
    Run(0.2);
    EXPECT_EQ(Logged().size(), 4u);
    EXPECT_TRUE(analytics->mListEvent.empty());
    // -1 stands for no flush scheduled.
    EXPECT_EQ(analytics->mFlushTargetTime, -1);

    for (int i = 0; i < 4; ++i) analytics->LeaderboardOpen();
    EXPECT_EQ(Logged().size(), 4u);
    analytics->LeaderboardOpen();  // the fifth: all five at once, no timed flush left
    EXPECT_EQ(Logged().size(), 9u);
    EXPECT_EQ(analytics->mFlushTargetTime, -1);
    // Longer than the ten-second delay, so a batch sent a second time by a leftover timer would
    // raise the count above nine.
    Run(11);
    EXPECT_EQ(Logged().size(), 9u);
}

TEST_F(AnalyticsBatchTest, AFlushNeedsConsentTheAppPushMessagingStartedAndAvailable) {
    struct Case {
        const char* name;
        bool consent, gameManager, firebase, fbInit, available, flushed;
    };
    // Each row after the first takes away exactly one condition, so a failing row names the
    // condition that was not respected.
    const Case cases[] = {
        {"all hold", true, true, true, true, true, true},
        {"no consent", false, true, true, true, true, false},
        {"no application singleton", true, false, true, true, true, false},
        {"no push messaging", true, true, false, true, true, false},
        {"push messaging not started", true, true, true, false, true, false},
        {"push messaging unavailable", true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        // Clears the calls of the row before, so that the expected count is five or zero and not a
        // running sum.
        AnalyticsSdk::ResetForTesting();
        GameConfigs::SetConsentAccepted(c.consent);
        auto* root = engine::GameObject::Create("Managers");
        if (c.gameManager) root->AddComponent<GameManager>();
        if (c.firebase) {
            auto* fb = root->AddComponent<FirebaseManager>();
            // The state is written straight into the fields, which allows pairs such as started
            // but unavailable to be tested without scripting a start.
            fb->isFBinit = c.fbInit;
            fb->dependencyStatus = c.available
                                       ? FirebaseManager::DependencyStatus::Available
                                       : FirebaseManager::DependencyStatus::UnavailableOther;
        }
        auto* a = root->AddComponent<AnalyticsManager>();
        for (int i = 0; i < 4; ++i) a->LeaderboardOpen();
        // Taken after the fourth event, while a timed flush is pending. If the fifth event's flush
        // is refused, the batch must stay whole and the target must keep this value instead of
        // going to -1.
        const int64_t target = a->mFlushTargetTime;
        a->LeaderboardOpen();
        EXPECT_EQ(Logged().size(), c.flushed ? 5u : 0u) << c.name;
        EXPECT_EQ(a->mListEvent.size(), c.flushed ? 0u : 5u) << c.name;
        EXPECT_EQ(a->mFlushTargetTime, c.flushed ? -1 : target) << c.name;
        // Removed at once, so that a row meant to lack a manager does not find the one left by the
        // row before.
        world().DestroyImmediate(root);
    }
}

TEST_F(AnalyticsBatchTest, EachEventIsOneServiceEventNamedAfterTheProductWithItsMapAsJson) {
    StartWithConsent();
    // The key with a quote and the value with a line break test the JSON escaping; the accented
    // letter must come through as it is, not as an escape sequence.
    analytics->_AddIntoFirebase(AnalyticsManager::EEvent::pause_start,
                                {{"ses_id", "ses1_5"}, {"timestamp", "17"}, {"a\"b", "é\n"}});
    analytics->AdInitialize();  // no parameters: the bare event, its type not carried
    // The keys are given as z, then a, because a container that sorts them would swap the two and
    // the check on the value would fail.
    analytics->_AddIntoFirebase(AnalyticsManager::EEvent::game_update, {{"z", "1"}, {"a", "2"}});
    Run(10.1);
    auto logged = Logged();
    ASSERT_EQ(logged.size(), 3u);
    for (const auto& c : logged) EXPECT_EQ(c.name, "firebase-Dravik Collection");
    EXPECT_EQ(logged[0].parameter, "pause_start");
    EXPECT_EQ(logged[0].value, R"({"ses_id":"ses1_5","timestamp":"17","a\"b":"é\n"})");
    EXPECT_EQ(logged[1].parameter, std::nullopt);
    EXPECT_EQ(logged[2].parameter, "game_update");
    EXPECT_EQ(logged[2].value, R"({"z":"1","a":"2"})") << "members in the order added";

    // The same reaches the collector, one record each, in order.
    std::vector<platform::sdk::CollectorRecord> events;
    // Keeping only the batch's event name makes the indices here line up with those of the logged
    // calls.
    for (const auto& r : Collected("analytics"))
        if (r.name == "firebase-Dravik Collection") events.push_back(r);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].params, (platform::sdk::OrderedParams{{"pause_start", logged[0].value}}));
    EXPECT_TRUE(events[1].params.empty());
    EXPECT_EQ(events[2].params[0].first, "game_update");
}

TEST_F(AnalyticsBatchTest, GoingToTheBackgroundStoresThePauseAndFlushes) {
    StartWithConsent();
    analytics->LeaderboardOpen();
    analytics->LeaderboardOpen();
    // Two events and one second are short of both the five-event and the ten-second trigger, so
    // the flush can only come from the pause.
    Run(1);
    world().SetApplicationPause(true);
    EXPECT_EQ(Logged().size(), 2u);
    EXPECT_EQ(engine::Prefs::GetString("SessionPause"), std::to_string(Now()));
    world().SetApplicationPause(false);

    // Without a running session the pause time is not stored.
    engine::Prefs::SetString("SessionStart", "0");
    // The first pause stored this key; unless it is deleted, the check below would find the old
    // value.
    engine::Prefs::DeleteKey("SessionPause");
    world().SetApplicationPause(true);
    EXPECT_FALSE(engine::Prefs::HasKey("SessionPause"));
}

TEST_F(AnalyticsBatchTest, AppStartsAreCountedFromTheSecondOnWithTheUpdateOnce) {
    struct Start {
        const char* version;
        int appOpenAfter;
        bool reopen;
        std::optional<std::string> update;
        bool properties;
    };
    // The rows are successive starts of one installation and depend on their order. The second
    // start leaves 1.2.9 as the stored version, the third differs from it and queues the update,
    // and the fourth matches the 1.2.10 stored by the third.
    const Start starts[] = {
        {"1.2.9", 1, false, std::nullopt, false},  // the first: counted, nothing queued
        {"1.2.9", 2, true, std::nullopt, true},    // no version stored yet: no update
        {"1.2.10", 3, true, "1.2.10", true},       // updated
        {"1.2.10", 4, true, std::nullopt, true},
    };
    int n = 0;
    for (const Start& s : starts) {
        SCOPED_TRACE(n++);
        engine::Application::SetVersion(s.version);
        StartWithConsent();
        Frame();
        EXPECT_EQ(engine::Prefs::GetInt("AppOpen"), s.appOpenAfter);
        std::vector<std::string> types;
        for (const auto& e : analytics->mListEvent)
            types.push_back(AnalyticsManager::NameOf(e.Type));
        std::vector<std::string> expected;
        if (s.reopen) expected.push_back("app_reopen");
        if (s.update) expected.push_back("game_update");
        EXPECT_EQ(types, expected);
        if (s.reopen) {
            EXPECT_EQ(analytics->mListEvent[0].Data[0].first, "timestamp");
        }
        if (s.update) {
            EXPECT_EQ(analytics->mListEvent[1].Data, (Params{{"app_version", *s.update}}));
        }
        std::vector<std::string> properties;
        for (const auto& c : AnalyticsSdk::calls())
            if (c.op == "SetUserProperty") properties.push_back(c.name);
        const std::vector<std::string> none, both{"soft_ver", "fcm_token"};
        // The order counts too: soft_ver is set before fcm_token. The first start sets neither.
        EXPECT_EQ(properties, s.properties ? both : none);
        RestartApp(3600000);
    }
    EXPECT_EQ(engine::Prefs::GetString("LastVersion"), "1.2.10");
}

TEST_F(AnalyticsBatchTest, WithPushMessagingUnavailableNothingIsCountedOrFlushed) {
    // Scripted before the services start, because the check's answer is taken during that start.
    platform::sdk::PushSdk::ScriptDependencyCheck(
        platform::sdk::DependencyStatus::UnavailableUpdaterequired);
    // Starting from 3 makes an unchanged counter distinguishable from one that was reset or
    // counted up.
    engine::Prefs::SetInt("AppOpen", 3);
    MakeManagers();
    GiveConsent(true);
    StartServices();
    Run(30);
    EXPECT_EQ(firebase->Status(), platform::sdk::DependencyStatus::UnavailableUpdaterequired);
    EXPECT_EQ(engine::Prefs::GetInt("AppOpen"), 3);
    // Seven events pass the limit of five and the eleven seconds pass the timed flush, so both
    // triggers are shown to be held back.
    for (int i = 0; i < 7; ++i) analytics->LeaderboardOpen();
    Run(11);
    EXPECT_EQ(analytics->mListEvent.size(), 7u) << "the batch keeps growing";
    // The whole call list is empty, so no user property was set either.
    EXPECT_TRUE(AnalyticsSdk::calls().empty());
    EXPECT_TRUE(Collected("analytics").empty());
}

}  // namespace
