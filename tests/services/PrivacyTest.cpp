// What the collector gets for each age class, tracking choice and consent, over a whole visit:
// the start as the splash will run it (only with consent), the main menu's reschedule and
// topics, a login, play with a pause, and the app going to the background.
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "platform/sdk/DeviceIds.h"
#include "services/AnalyticsManager.h"
#include "services/FirebaseManager.h"
#include "services/NotificationManager.h"
#include "tests/services/ServicesFixture.h"

namespace {

namespace sdk = platform::sdk;

class PrivacyTest : public svc::ServicesTest {};

TEST_F(PrivacyTest, TheCollectorGetsOnlyWhatTheAgeTrackingChoiceAndConsentAllow) {
    struct Case {
        int ageType;
        bool anonymous;
        bool consent;
    };
    std::vector<Case> cases;
    for (int age : {0, 1, 2})
        for (bool anonymous : {true, false})
            for (bool consent : {false, true}) cases.push_back({age, anonymous, consent});

    for (const Case& c : cases) {
        SCOPED_TRACE("age class " + std::to_string(c.ageType) +
                     (c.anonymous ? ", anonymous" : ", personal") +
                     (c.consent ? ", consent" : ", no consent"));
        UseCollectorServer();
        engine::Prefs::SetInt("AppOpen", 1);  // a counted start: the user properties are set
        MakeManagers(c.ageType);
        GameConfigs::SetIsAnonymousTracking(c.anonymous);
        if (c.consent) {
            GameConfigs::SetConsentAccepted(true);
            StartServices();
        }
        // The main menu, a login, some play, then the app goes to the background.
        notifications->ReScheduleNotifications();
        firebase->SubscribeTopics();
        Run(2);
        analytics->UpdateUserProperties("player-42");
        analytics->EmulationBoot();
        analytics->PauseMenuOpen();
        Run(3);
        analytics->PauseMenuClose();
        analytics->OnInternetConnectChanged(false);
        analytics->OnInternetConnectChanged(true);
        Run(2);
        world().SetApplicationPause(true);
        Frame(3);

        const auto all = Collected();
        if (!c.consent) {
            EXPECT_TRUE(all.empty()) << "nothing without consent";
        } else {
            const bool personal = !c.anonymous;
            const bool underAge = c.ageType == 0;
            std::vector<std::string> properties;
            bool analyticsEvents = false;
            for (const auto& r : Collected("analytics")) {
                if (r.name == "user_property") properties.push_back(r.params[0].first);
                if (r.name == "firebase-Dravik Collection") analyticsEvents = true;
            }
            EXPECT_TRUE(analyticsEvents);
            // At the counted start, then at the login.
            std::vector<std::string> expected{"soft_ver", "fcm_token", "soft_ver", "fcm_token"};
            if (personal) expected.push_back("user_id");
            EXPECT_EQ(properties, expected) << "user_id only without anonymous tracking";
            EXPECT_FALSE(Collected("attribution").empty());
            // The advertising id goes with analytics and attribution only without anonymous
            // tracking, and it is the device's.
            for (const auto& r : all) {
                const bool attaches = r.service == "analytics" || r.service == "attribution";
                EXPECT_EQ(r.advertisingId.has_value(), attaches && personal)
                    << r.service << " " << r.name;
                if (r.advertisingId) {
                    EXPECT_EQ(*r.advertisingId, sdk::DeviceIds::AdvertisingId());
                }
            }
            // Under age: no token, no topics, no reminders.
            const auto push = CollectedNames("push");
            const auto notes = CollectedNames("notifications");
            EXPECT_EQ(std::count(push.begin(), push.end(), "token_registration"), underAge ? 0 : 1);
            EXPECT_EQ(std::count(push.begin(), push.end(), "subscribe"), underAge ? 0 : 2);
            EXPECT_EQ(std::count(notes.begin(), notes.end(), "schedule"), underAge ? 0 : 7);
            for (const auto& r : Collected("analytics")) {
                if (r.name == "user_property" && r.params[0].first == "fcm_token" && underAge) {
                    EXPECT_EQ(r.params[0].second, "");
                }
            }
        }
        server.reset();
        sdk::Collector::Reset();
        RestartApp(0);
        engine::Prefs::DeleteAll();
    }
}

TEST_F(PrivacyTest, AChangedTrackingChoiceAppliesFromTheNextStart) {
    UseCollectorServer();
    StartWithConsent(/*anonymousTracking=*/false);
    GameConfigs::SetIsAnonymousTracking(true);  // changed in the settings during the run
    analytics->UpdateUserProperties("player-42");
    analytics->SendRewindEvent("accepted");
    Frame(2);
    bool userId = false;
    for (const auto& r : Collected("analytics"))
        if (r.name == "user_property" && r.params[0].first == "user_id") userId = true;
    EXPECT_TRUE(userId) << "this run keeps the choice it started with";
    for (const auto& r : Collected("attribution")) EXPECT_TRUE(r.advertisingId) << r.name;

    RestartApp(60000);
    UseCollectorServer();
    StartWithConsent(/*anonymousTracking=*/true);
    analytics->UpdateUserProperties("player-42");
    analytics->SendRewindEvent("accepted");
    Frame(2);
    for (const auto& r : Collected()) {
        EXPECT_FALSE(r.advertisingId) << r.service << " " << r.name;
        if (r.name == "user_property") {
            EXPECT_NE(r.params[0].first, "user_id");
        }
    }
}

}  // namespace
