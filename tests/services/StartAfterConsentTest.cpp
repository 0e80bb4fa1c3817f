// The one start of the outside services after consent, as the splash and the age gate call
// it: the order across the services' stand-ins, the consent-updated mark cleared and on disk,
// a failing start of the engine's online services, the tracking prompt's warning, and a run
// that ends during the start.
#include <nlohmann/json.hpp>

#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/sdk/OnlineServices.h"
#include "platform/sdk/SdkJournal.h"
#include "platform/sdk/TrackingPrompt.h"
#include "services/AdsManager.h"
#include "services/AttManager.h"
#include "services/NotificationManager.h"
#include "tests/services/ServicesFixture.h"

namespace {

namespace sdk = platform::sdk;
using svc::Awaiter;

// The consent-updated mark as the preference file on disk holds it (-1: absent).
int MarkOnDisk() {
    auto text = engine::Files::ReadText(engine::Prefs::path());
    if (!text) return -1;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    const auto& v = j["values"][GameConfigs::KEY_CONSENT_UPDATED];
    return v.is_object() && v["v"].is_number_integer() ? v["v"].get<int>() : -1;
}

// The journal without the calls that only follow from answers (the push service's start
// after its check, the attribution events, the collector).
std::vector<std::string> StartCalls() {
    std::vector<std::string> out;
    for (const auto& e : sdk::SdkJournal::entries())
        if (e == "push.CheckAndFixDependenciesAsync" || e == "attribution.Init" ||
            e == "attribution.Start" || e == "online.Initialize" || e.rfind("ads.", 0) == 0 ||
            e == "notifications.plugin.Initialize" || e.rfind("tracking.", 0) == 0)
            out.push_back(e);
    return out;
}

const std::vector<std::string> kOrder{
    "push.CheckAndFixDependenciesAsync",
    "attribution.Init",
    "attribution.Start",
    "online.Initialize",
    "ads.SetMetaData",
    "ads.SetMetaData",
    "ads.SetMetaData",
    "ads.SetDebugMode",
    "ads.DeclareGame",
    "ads.DeclareGame",
    "ads.Initialize",
    "notifications.plugin.Initialize",
};

class StartAfterConsentTest : public svc::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        engine::SystemInfo::SetAndroidSdkLevel(33);  // the reminders' plug-in shows in the journal
        MakeManagers();
        GiveConsent(true);
        GameConfigs::SetConsentUpdated(true);  // the ad choice was changed in the settings
        engine::Prefs::Save();
    }
};

TEST_F(StartAfterConsentTest, TheServicesStartInOrderThenTheMarkIsClearedOnDisk) {
    ASSERT_EQ(MarkOnDisk(), 1);
    vh::test::LogCapture log;
    Awaiter* splash = StartAfterConsent(true);
    EXPECT_FALSE(splash->done);
    EXPECT_EQ(StartCalls(), std::vector<std::string>(kOrder.begin(), kOrder.begin() + 4))
        << "the ad stack waits for the online services";
    EXPECT_TRUE(GameConfigs::ConsentUpdated());
    ASSERT_TRUE(FrameUntil([&] { return splash->done; }));
    EXPECT_TRUE(att->finished());
    EXPECT_EQ(StartCalls(), kOrder);
    EXPECT_EQ(sdk::OnlineServices::calls(), std::vector<std::string>{"production"});
    EXPECT_TRUE(ads->isInited());
    EXPECT_TRUE(notifications->_inited);
    EXPECT_FALSE(GameConfigs::ConsentUpdated());
    EXPECT_EQ(MarkOnDisk(), 0) << "saved at once";
    EXPECT_EQ(sdk::TrackingPrompt::requests(), 0) << "no prompt on this platform";
    int warnings = 0;
    for (const auto& line : log.lines())
        if (line.find("only iOS has one") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);

    // The age gate's close actions may call it again: nothing starts twice, and the call
    // completes at once.
    Awaiter* again = StartAfterConsent(false);
    Frame(3);
    EXPECT_TRUE(again->done);
    EXPECT_EQ(StartCalls(), kOrder);
    EXPECT_EQ(sdk::OnlineServices::calls().size(), 1u);
}

TEST_F(StartAfterConsentTest, ASecondCallDuringTheStartEndsWithTheFirst) {
    sdk::OnlineServices::ScriptInitialize(true, "", 20);
    Awaiter* first = StartAfterConsent(true);
    Frame(5);
    Awaiter* second = StartAfterConsent(true);
    Frame(5);
    EXPECT_FALSE(second->done);
    ASSERT_TRUE(FrameUntil([&] { return first->done; }));
    EXPECT_TRUE(second->done);
    EXPECT_EQ(StartCalls(), kOrder) << "one start";
}

TEST_F(StartAfterConsentTest, WithoutTheRequestTheSameStartAndNoWarning) {
    vh::test::LogCapture log;
    Awaiter* splash = StartAfterConsent(false);
    ASSERT_TRUE(FrameUntil([&] { return splash->done; }));
    EXPECT_EQ(StartCalls(), kOrder);
    EXPECT_FALSE(log.Contains("only iOS has one"));
    EXPECT_EQ(MarkOnDisk(), 0);
}

TEST_F(StartAfterConsentTest, AFailingOnlineServicesStartIsLoggedOnceAndTheStartGoesOn) {
    sdk::OnlineServices::ScriptInitialize(false, "no project settings");
    vh::test::LogCapture log;
    Awaiter* splash = StartAfterConsent(true);
    ASSERT_TRUE(FrameUntil([&] { return splash->done; }));
    EXPECT_EQ(StartCalls(), kOrder);
    int lines = 0;
    for (const auto& line : log.lines())
        if (line.rfind(AttManager::kOnlineServicesFailure, 0) == 0) {
            ++lines;
            EXPECT_EQ(line,
                      std::string(AttManager::kOnlineServicesFailure) + "no project settings");
        }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(MarkOnDisk(), 0);
}

TEST_F(StartAfterConsentTest, ARunThatEndsDuringTheStartKeepsTheMark) {
    sdk::OnlineServices::ScriptInitialize(true, "", 2, /*answer=*/false);
    Awaiter* splash = StartAfterConsent(true);
    Frame(30);
    EXPECT_FALSE(splash->done);
    EXPECT_FALSE(ads->isInited());
    EXPECT_TRUE(GameConfigs::ConsentUpdated());
    RestartApp(1000);
    EXPECT_EQ(MarkOnDisk(), 1) << "the next start goes through the age gate again";
    EXPECT_TRUE(GameConfigs::ConsentUpdated());
}

}  // namespace
