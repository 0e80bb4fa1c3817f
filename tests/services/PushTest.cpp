// Push messaging: the dependency check, the consent wait, the token from the service's thread,
// the notification switch's effect on the token and the topics.
#include "engine/core/MainThread.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/DeviceIds.h"
#include "platform/sdk/PushSdk.h"
#include "platform/sdk/SdkThread.h"
#include "services/AnalyticsManager.h"
#include "services/FirebaseManager.h"
#include "services/NotificationManager.h"
#include "tests/services/ServicesFixture.h"

namespace {

namespace sdk = platform::sdk;
using sdk::PushSdk;

// Names only, in call order and without their values. Tests use it to ask whether an operation
// happened at all; Topics() keeps the values.
std::vector<std::string> Ops() {
    std::vector<std::string> out;
    for (const auto& c : PushSdk::calls()) out.push_back(c.op);
    return out;
}
// The topic requests, as "+topic" and "-topic", in order.
std::vector<std::string> Topics() {
    std::vector<std::string> out;
    for (const auto& c : PushSdk::calls()) {
        if (c.op == "SubscribeAsync") out.push_back("+" + c.value);
        if (c.op == "UnsubscribeAsync") out.push_back("-" + c.value);
    }
    return out;
}
bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}
// Looks for a switch-on anywhere in the record, so it stays true even if a later call turns
// collection off again. It answers "was it ever enabled", which is what the consent tests need.
bool CollectionEnabled() {
    for (const auto& c : sdk::AnalyticsSdk::calls())
        if (c.op == "SetAnalyticsCollectionEnabled" && c.value == "true") return true;
    return false;
}

class PushTest : public svc::ServicesTest {};

TEST_F(PushTest, TheCheckAnswersAFewFramesLaterAndAnUnavailableServiceStartsNothing) {
    // The answer is set to come 3 frames after the check. Until then Status() reads
    // UnavailableOther, so that value alone does not tell a pending check from a failed one.
    PushSdk::ScriptDependencyCheck(sdk::DependencyStatus::UnavailableMissing, 3);
    MakeManagers();
    // Consent is given first, so that the failed check is the one reason left for nothing
    // starting.
    GiveConsent(true);
    firebase->CheckDepencies();
    Frame(3);
    EXPECT_EQ(firebase->Status(), sdk::DependencyStatus::UnavailableOther) << "not answered yet";
    // Three frames are too few and five are enough. The test brackets the answer and does not pin
    // its exact frame.
    Frame(2);
    EXPECT_EQ(firebase->Status(), sdk::DependencyStatus::UnavailableMissing);
    Run(5);
    EXPECT_EQ(firebase->isFBinit, 0);
    EXPECT_FALSE(CollectionEnabled());
    EXPECT_FALSE(Has(Ops(), "SetTokenRegistrationOnInitEnabled"));
    EXPECT_TRUE(firebase->Token().empty());
}

// The check itself needs no consent, but its good answer leaves isFBinit at 0. Consent given later
// is noticed within two frames, with no second call to CheckDepencies.
TEST_F(PushTest, WithoutConsentCollectionStaysOffUntilItIsGiven) {
    MakeManagers();
    firebase->CheckDepencies();
    Run(3);
    EXPECT_EQ(firebase->Status(), sdk::DependencyStatus::Available);
    EXPECT_EQ(firebase->isFBinit, 0);
    EXPECT_FALSE(CollectionEnabled());
    EXPECT_TRUE(PushSdk::calls().size() == 1u) << "only the check";
    GiveConsent(true);
    Frame(2);
    EXPECT_EQ(firebase->isFBinit, 1);
    EXPECT_TRUE(CollectionEnabled());
    EXPECT_TRUE(Has(Ops(), "SetTokenRegistrationOnInitEnabled"));
}

TEST_F(PushTest, TheTokenArrivesFromTheServiceThreadAndIsHandledOnTheMainThread) {
    StartWithConsent();
    const std::string token = sdk::DeviceIds::PushToken();
    // The token is delivered by another thread, so the number of frames is not fixed and the test
    // polls for it.
    ASSERT_TRUE(FrameUntil([&] { return firebase->Token() == token; }));
    EXPECT_EQ(engine::Prefs::GetString("KEY_FIREBASE_TOKEN"), token);
    EXPECT_EQ(token, sdk::DeviceIds::PushToken()) << "stable for the data directory";

    // A new token: stored and held only once the main thread has run.
    PushSdk::DeliverToken("token-2");
    // Waits for the service thread without running a frame. Without this, Pending() could be read
    // before the delivery was queued, and the old token below would prove nothing.
    sdk::SdkThread::WaitIdle();
    EXPECT_EQ(engine::MainThread::Pending(), 1u);
    EXPECT_EQ(firebase->Token(), token);
    // One step empties the queue, and the memory copy and the stored copy change together.
    Step();
    EXPECT_EQ(firebase->Token(), "token-2");
    EXPECT_EQ(engine::Prefs::GetString("KEY_FIREBASE_TOKEN"), "token-2");
}

TEST_F(PushTest, AnUnderAgeUserGetsNoTokenNoHandlersAndNoTopics) {
    // The second argument is the age class; 0 is under age.
    StartWithConsent(true, 0);
    Run(3);
    EXPECT_EQ(firebase->isFBinit, 1);
    EXPECT_TRUE(CollectionEnabled()) << "analytics itself still starts";
    for (const char* op :
         {"SetTokenRegistrationOnInitEnabled", "AddTokenReceived", "AddMessageReceived"})
        EXPECT_FALSE(Has(Ops(), op)) << op;
    // Called directly, so the refusal has to come from the manager itself and not from its
    // callers. The 2 s run outlasts the 1 s wait before topic requests.
    firebase->SubscribeTopics();
    firebase->SubscribeAge(9);
    Run(2);
    EXPECT_TRUE(Topics().empty());
    EXPECT_TRUE(firebase->Token().empty());
    // Checks for the key and not for an empty value: nothing may have been written at all.
    EXPECT_FALSE(engine::Prefs::HasKey("KEY_FIREBASE_TOKEN"));
}

TEST_F(PushTest, TheTokenFollowsTheNotificationSwitch) {
    StartWithConsent();
    const std::string token = sdk::DeviceIds::PushToken();
    ASSERT_TRUE(FrameUntil([&] { return firebase->Token() == token; }));

    // Off: the token is kept in the store and dropped from memory, also when turned off twice.
    notifications->SetAllowNotification(false);
    firebase->ClearToken();
    EXPECT_TRUE(firebase->Token().empty());
    EXPECT_EQ(engine::Prefs::GetString("KEY_FIREBASE_TOKEN"), token);
    // Memory is already empty here. Writing it out again would wipe the stored token, which
    // SetToken() needs later to restore from.
    firebase->ClearToken();
    EXPECT_EQ(engine::Prefs::GetString("KEY_FIREBASE_TOKEN"), token)
        << "an empty in-memory token never replaces the stored one";

    // A token arriving while off is stored, not held.
    PushSdk::DeliverToken("token-3");
    // Two frames let the main thread handle the delivery, so the empty Token() is a decision and
    // not just a delay.
    Frame(2);
    EXPECT_TRUE(firebase->Token().empty());
    EXPECT_EQ(engine::Prefs::GetString("KEY_FIREBASE_TOKEN"), "token-3");

    // An empty token is ignored.
    PushSdk::DeliverToken("");
    Frame(2);
    EXPECT_EQ(engine::Prefs::GetString("KEY_FIREBASE_TOKEN"), "token-3");

    // On again: restored from the store.
    notifications->SetAllowNotification(true);
    // The result is token-3 and not the token from the start: the latest one stored wins, even
    // though it came while the switch was off.
    firebase->SetToken();
    EXPECT_EQ(firebase->Token(), "token-3");
}

TEST_F(PushTest, TopicsAreFollowedOnceAndLeftAndTheVersionTopicMovesWithAnUpdate) {
    // Stored state of a device that already follows both topics, the version one under an older
    // version. The app name matches and brings no request; the version differs, so the old topic
    // is left and the new one followed.
    engine::Prefs::SetString("subscribe_app_name", "Dravik");
    engine::Prefs::SetString("subscribe_app_version", "App_Version_Android_129");
    StartWithConsent();
    EXPECT_EQ(FirebaseManager::VersionTopic(), "App_Version_Android_1210");

    firebase->SubscribeTopics();
    Run(0.9);
    EXPECT_TRUE(Topics().empty()) << "after a timed wait of 1 s";
    // 0.9 s and 0.2 s make 1.1 s, so the requests fall on either side of the 1 s mark.
    Run(0.2);
    EXPECT_EQ(Topics(),
              (std::vector<std::string>{"-App_Version_Android_129", "+App_Version_Android_1210"}));
    // The main menu's start asks twice (directly and through the reminders): nothing more.
    firebase->SubscribeTopics();
    // The stored topics now equal the wanted ones, so the count stays at 2.
    Run(1.1);
    EXPECT_EQ(Topics().size(), 2u);

    // Off: after 1 s the stored topics are left and forgotten; on: both again.
    firebase->UnsubscribeAll();
    // Leaving works from the stored names and then empties them. With nothing stored, the next
    // subscribe sends two plain "+" requests and no "-" before them: 2 + 2 + 2 = 6 in all.
    Run(1.1);
    EXPECT_EQ(engine::Prefs::GetString("subscribe_app_name"), "");
    EXPECT_EQ(engine::Prefs::GetString("subscribe_app_version"), "");
    firebase->SubscribeTopics();
    Run(1.1);
    EXPECT_EQ(Topics(), (std::vector<std::string>{
                            "-App_Version_Android_129", "+App_Version_Android_1210", "-Dravik",
                            "-App_Version_Android_1210", "+Dravik", "+App_Version_Android_1210"}));
    EXPECT_EQ(CollectedNames("push"),
              (std::vector<std::string>{"token_registration", "unsubscribe", "subscribe",
                                        "unsubscribe", "unsubscribe", "subscribe", "subscribe"}));

    // Switched off: no topic is followed.
    NotificationManager::SetIsUserAllowNotification(false);
    // The new version gives the manager a reason to move the version topic. With the old version
    // the stored topics would already match, and the count of 6 would hold even with the switch
    // on.
    engine::Application::SetVersion("1.3.0");
    firebase->SubscribeTopics();
    Run(1.1);
    EXPECT_EQ(Topics().size(), 6u);
}

TEST_F(PushTest, TheAgeTopicSplitsAtThirteen) {
    StartWithConsent();
    // 12 stores Under_13; 13 is already in the upper group, so the stored topic is left before the
    // new one is joined. No frames run in between: unlike SubscribeTopics(), these requests go out
    // at once.
    firebase->SubscribeAge(12);
    firebase->SubscribeAge(13);
    EXPECT_EQ(Topics(),
              (std::vector<std::string>{"+Under_13", "-Under_13", "+Equal_Or_Greater_Than_13"}));
    EXPECT_EQ(engine::Prefs::GetString("subscribe_age"), "Equal_Or_Greater_Than_13");
}

TEST_F(PushTest, NoTokenOrMessageReachesAnyLog) {
    // Capturing begins before the start, so lines written while the first token arrives are
    // searched too.
    vh::test::LogCapture log;
    StartWithConsent();
    const std::string token = sdk::DeviceIds::PushToken();
    ASSERT_TRUE(FrameUntil([&] { return firebase->Token() == token; }));
    PushSdk::DeliverMessage("sender-1", "{\"secret\":\"message-body-77\"}");
    PushSdk::DeliverToken("token-xyz-42");
    Frame(3);
    notifications->SetAllowNotification(false);
    firebase->ClearToken();
    notifications->SetAllowNotification(true);
    firebase->SetToken();
    firebase->SubscribeTopics();
    analytics->UpdateUserProperties("player-1");
    Run(12);
    // An empty log would let the loop below pass without checking anything.
    EXPECT_FALSE(log.lines().empty());
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find("token-xyz-42"), std::string::npos) << line;
        EXPECT_EQ(line.find("message-body-77"), std::string::npos) << line;
    }
    for (const auto& r : Collected("push"))
        EXPECT_EQ(r.ToJson().find("token-xyz-42"), std::string::npos)
            << "registration names no token";
}

}  // namespace
