// Come-back reminders: who gets them, the permission, the schedule and its fire times in a zone
// with daylight saving, the banner of a due reminder, and the support-reply toast.
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Text.h"
#include "framework/GameConfigs.h"
#include "framework/MyLocalizationManager.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/NotifyPermissionPlugin.h"
#include "platform/sdk/PushSdk.h"
#include "platform/sdk/SdkThread.h"
#include "services/FirebaseManager.h"
#include "services/NotificationManager.h"
#include "tests/services/ServicesFixture.h"

namespace {

namespace sdk = platform::sdk;
using sdk::LocalNotifications;
using sdk::NotifyPermissionPlugin;
using svc::Utc;

// Cast to int so that the result compares with plain int literals in the checks.
int Count(const std::vector<std::string>& calls, const std::string& op) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), op));
}
// The record keeps growing through a test, so checks on a later step look at its last entries or
// at a total.
std::vector<std::string> NotificationOps() {
    std::vector<std::string> out;
    for (const auto& c : LocalNotifications::calls()) out.push_back(c.op);
    return out;
}
// Fire times are compared as local text to the second, so a failed check shows a readable time.
std::string LocalText(const DateTime& t) {
    return t.ToLocalTime().ToString("yyyy-MM-dd HH:mm:ss");
}
// The parts are wall-clock time in the zone that SetUp() sets, so the UTC offset depends on the
// date: one hour in January, two in July.
DateTime Local(int y, int mo, int d, int h, int mi, int s = 0) {
    return DateTime::FromParts(y, mo, d, h, mi, s, 0, DateTimeKind::Local);
}

class RemindersTest : public svc::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // A fixed zone with daylight saving. With the machine's own zone the expected local times
        // and the clock-change cases would differ from host to host.
        engine::SetLocalZoneOverride(svc::CentralEuropeanOffset);
    }
    // Managers for a user of this age class; the notification switch as given.
    void Make(int ageType, int api = 33) {
        // The system level is set before the managers are made, so they see it from their first
        // read.
        engine::SystemInfo::SetAndroidSdkLevel(api);
        MakeManagers(ageType);
    }
};

TEST_F(RemindersTest, NotificationsAreEnabledOnlyForUsersNotUnderAgeWithTheSwitchOn) {
    MakeManagers();
    for (int age : {0, 1, 2})
        for (int stored : {1, 0, 2}) {
            // Age class and switch are changed on live objects, so the static query has to read
            // both anew at each call. A stored 2 counts as off: 1 is the one value that means on.
            account->ageType = age;
            engine::Prefs::SetInt("KEY_ENABLE_NOTIFICATION", stored);
            EXPECT_EQ(NotificationManager::IsNotificationEnabled(), age != 0 && stored == 1)
                << age << " " << stored;
        }
    engine::Prefs::DeleteKey("KEY_ENABLE_NOTIFICATION");
    account->ageType = 2;
    EXPECT_TRUE(NotificationManager::IsNotificationEnabled()) << "on by default";
}

TEST_F(RemindersTest, InitRunsOnceAndAsksForThePermissionOncePerInstall) {
    // A refusal is the harder case: the asked mark must be set although the permission was not
    // granted, or the next start would ask again.
    NotifyPermissionPlugin::ScriptAnswer(false);  // the user refuses
    Make(2);
    EXPECT_TRUE(notifications->Init(true));
    EXPECT_FALSE(notifications->Init(true)) << "once per run";
    // The answer comes through the service thread, so the test waits for it before it reads the
    // results.
    sdk::SdkThread::WaitIdle();
    EXPECT_EQ(NotifyPermissionPlugin::calls().front(), "Initialize");
    EXPECT_EQ(Count(NotifyPermissionPlugin::calls(), "RequestPermission"), 1);
    EXPECT_TRUE(engine::Prefs::HasKey("NotifyPermissionAsked"));
    EXPECT_FALSE(notifications->PermissionGranted());

    // Turning the switch off and on is a second chance to ask, and it must not be taken.
    notifications->SetAllowNotification(false);
    notifications->SetAllowNotification(true);
    RestartApp(60000);
    Make(2);
    notifications->Init(true);
    // The restart gives new managers whose Init() runs again; the stored NotifyPermissionAsked key
    // is what keeps it from asking. The count spans both runs, so 1 is the first run's request.
    EXPECT_EQ(Count(NotifyPermissionPlugin::calls(), "RequestPermission"), 1) << "never again";
}

TEST_F(RemindersTest, ThePermissionIsTheDevicesOnOlderSystemsAndThePluginsOnNewerOnes) {
    // API 32 is the last level without the plug-in. Nothing is asked and no mark is stored, so the
    // API 33 part below still starts as a first request.
    Make(2, 32);
    notifications->Init(true);
    EXPECT_TRUE(notifications->PermissionGranted());
    EXPECT_TRUE(NotifyPermissionPlugin::calls().empty()) << "no plug-in below API 33";
    EXPECT_FALSE(engine::Prefs::HasKey("NotifyPermissionAsked"));

    RestartApp(0);
    Make(2, 33);
    // On API 33 the permission is read through the plug-in, which Init() loads, so before it the
    // answer is false whatever the user has allowed.
    EXPECT_FALSE(notifications->PermissionGranted()) << "no plug-in before Init";
    notifications->Init(true);
    sdk::SdkThread::WaitIdle();
    EXPECT_TRUE(notifications->PermissionGranted()) << "granted by the user";

    // A plug-in class the settings do not name: no plug-in, the app runs on.
    RestartApp(0);
    // The mark from the part above is removed, so this run again looks like one where the user has
    // not been asked.
    engine::Prefs::DeleteKey("NotifyPermissionAsked");
    WriteSettings({{"notificationPluginClass", "com.example.Missing"}});
    vh::test::LogCapture log;
    Make(2, 33);
    // Init() still succeeds: a plug-in that cannot be loaded costs the permission and a log line,
    // not the reminders' set-up.
    EXPECT_TRUE(notifications->Init(true));
    EXPECT_TRUE(log.Contains("notificationPluginClass"));
    EXPECT_FALSE(notifications->PermissionGranted());
}

TEST_F(RemindersTest, AnUnderAgeUserIsNeverRemindedNorAsked) {
    Make(0);
    notifications->ReScheduleNotifications();
    // False although the plug-in was initialized: for this user Init() sets things up but does not
    // ask or schedule.
    EXPECT_FALSE(notifications->Init(true));
    EXPECT_EQ(NotifyPermissionPlugin::calls(), std::vector<std::string>{"Initialize"});
    // False is not a refusal here, unlike before Init(): the next check shows that the new value
    // was stored.
    EXPECT_FALSE(notifications->SetAllowNotification(false));
    EXPECT_EQ(engine::Prefs::GetInt("KEY_ENABLE_NOTIFICATION"), 0) << "the switch is stored";
    EXPECT_TRUE(notifications->SetAllowNotification(true));
    notifications->ReScheduleNotifications();
    Run(2);
    EXPECT_TRUE(LocalNotifications::scheduled().empty());
    EXPECT_EQ(Count(NotificationOps(), "SendNotification"), 0);
    EXPECT_EQ(Count(NotifyPermissionPlugin::calls(), "RequestPermission"), 0);
    // Two switch changes give two cancels, so the two ReScheduleNotifications() calls added none.
    // For an under-age user a reschedule stops before it touches the service.
    EXPECT_EQ(Count(NotificationOps(), "CancelAllNotifications"), 2)
        << "each switch change cancels";
}

TEST_F(RemindersTest, BeforeInitSwitchChangesAreRefusedAndAReScheduleWaitsForIt) {
    Make(2);
    // False comes back and the switch still reads as on, so the change is dropped and not kept for
    // later. The reschedule below is treated differently: it is remembered in the pending flag.
    EXPECT_FALSE(notifications->SetAllowNotification(false));
    EXPECT_TRUE(NotificationManager::isUserAllowNotification());
    notifications->ReScheduleNotifications();
    EXPECT_TRUE(notifications->_have_pending_scheduler);
    EXPECT_TRUE(LocalNotifications::calls().empty());

    // Init() uses up the pending flag: it asks for the permission and posts the seven reminders
    // itself, with no further call or frame.
    notifications->Init(true);
    EXPECT_FALSE(notifications->_have_pending_scheduler);
    EXPECT_EQ(Count(NotifyPermissionPlugin::calls(), "RequestPermission"), 1);
    EXPECT_EQ(LocalNotifications::scheduled().size(), 7u) << "inside Init";
}

TEST_F(RemindersTest, ARescheduleCancelsInOrderThenPostsEveryReminderOnTheChannel) {
    // The channel takes its name from gameName while the titles use the product name, so a value
    // of its own here shows which one is used where.
    GameConfigs::gameName = "Dravik Classics";
    Make(2);
    notifications->Init(true);
    notifications->ReScheduleNotifications();
    const auto ops = NotificationOps();
    // 3 cancels, then a channel registration and a send for each of 7 reminders: 3 + 14 = 17
    // calls. Cancelling has to come first, or it would remove the reminders just posted.
    ASSERT_GE(ops.size(), 3u + 14u);
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 3),
              (std::vector<std::string>{"CancelAllNotifications", "CancelAllScheduledNotifications",
                                        "CancelAllDisplayedNotifications"}));
    // From index 3 on the calls come in pairs: 3 and 4 are the first reminder, 15 and 16 the
    // seventh. The channel is registered before each send, since a reminder is posted to it.
    for (size_t i = 3; i < ops.size(); i += 2) {
        EXPECT_EQ(ops[i], "RegisterNotificationChannel");
        EXPECT_EQ(ops[i + 1], "SendNotification");
    }
    sdk::NotificationChannel expected;
    expected.id = "NotificationChannel_DV";
    expected.name = "Dravik Classics";
    expected.description = "Generic notifications";
    expected.importance = 3;
    expected.canBypassDnd = false;
    expected.canShowBadge = false;
    expected.enableLights = true;
    expected.enableVibration = true;
    expected.lockScreenVisibility = sdk::NotificationChannel::Public;
    ASSERT_EQ(LocalNotifications::channels().size(), 1u) << "registering again updates it";
    EXPECT_EQ(LocalNotifications::channels()[0], expected);

    const auto scheduled = LocalNotifications::scheduled();
    ASSERT_EQ(scheduled.size(), 7u);
    for (size_t i = 0; i < scheduled.size(); ++i) {
        const auto& n = scheduled[i].notification;
        EXPECT_EQ(scheduled[i].channelId, "NotificationChannel_DV");
        EXPECT_EQ(n.title, engine::Application::productName());
        // Reminders are posted in the order of the configured entries, so the same index fits both
        // lists.
        EXPECT_EQ(n.text, GameConfigs::localNotificationData[i]->content);
        EXPECT_FALSE(n.text.empty());
        EXPECT_EQ(n.smallIcon, "app_icon");
        EXPECT_EQ(n.largeIcon, "app_icon");
        // A fresh notification gets the five fields that are set on purpose. Comparing whole
        // objects then catches any other option that moved from its default, without naming each
        // one.
        sdk::LocalNotification defaults;
        defaults.title = n.title, defaults.text = n.text, defaults.smallIcon = n.smallIcon;
        defaults.largeIcon = n.largeIcon, defaults.fireTimeLocalMs = n.fireTimeLocalMs;
        EXPECT_EQ(n, defaults) << "every other option at the service's default";
    }
    // The topics follow 1 s later.
    Run(1.1);
    EXPECT_FALSE(sdk::PushSdk::calls().empty());

    // Switching off cancels everything at once, in the same order.
    notifications->SetAllowNotification(false);
    // No frame has run since the switch, so the last three calls must have been made inside it.
    const auto after = NotificationOps();
    EXPECT_EQ(std::vector<std::string>(after.end() - 3, after.end()),
              (std::vector<std::string>{"CancelAllNotifications", "CancelAllScheduledNotifications",
                                        "CancelAllDisplayedNotifications"}));
    EXPECT_TRUE(LocalNotifications::scheduled().empty());
}

// In RELEASE the seconds choose the day and the hour and minute the time on it. If that time lies
// before the origin, the plain sum stands: from 20:00, 7200 s at 19:00 gives 22:00, while at 21:30
// it gives 21:30, earlier than the sum but still ahead. TEST and QA ignore the time of day and add
// the seconds as they are.
TEST_F(RemindersTest, FireTimes) {
    struct Case {
        const char* name;
        DateTime origin;
        int64_t seconds;
        int hour, minute;
        NotificationMode mode;
        std::string fires;  // local time
    };
    const Case cases[] = {
        {"two days at 19:00", Local(2026, 1, 10, 10, 0), 2 * 86400, 19, 0,
         NotificationMode::RELEASE, "2026-01-12 19:00:00"},
        {"exactly one hour", Local(2026, 1, 10, 10, 0), 3600, 0, 0, NotificationMode::RELEASE,
         "2026-01-10 11:00:00"},
        {"two hours at 19:00 at 20:00: never in the past", Local(2026, 1, 10, 20, 0), 7200, 19, 0,
         NotificationMode::RELEASE, "2026-01-10 22:00:00"},
        {"two hours at 21:30 at 20:00", Local(2026, 1, 10, 20, 0), 7200, 21, 30,
         NotificationMode::RELEASE, "2026-01-10 21:30:00"},
        {"the seconds of the origin go", Local(2026, 1, 10, 10, 0, 42), 86400, 17, 16,
         NotificationMode::RELEASE, "2026-01-11 17:16:00"},
        // Clocks go forward on 2026-03-29 at 02:00 local.
        {"two days across the spring change", Local(2026, 3, 28, 10, 0), 2 * 86400, 19, 0,
         NotificationMode::RELEASE, "2026-03-30 19:00:00"},
        {"one hour across the spring change", Local(2026, 3, 29, 1, 30), 3600, 0, 0,
         NotificationMode::RELEASE, "2026-03-29 03:30:00"},
        // Clocks go back on 2026-10-25 at 03:00 local.
        {"one day across the autumn change", Local(2026, 10, 24, 20, 0), 86400, 19, 0,
         NotificationMode::RELEASE, "2026-10-25 19:00:00"},
        {"a test delay at 17:15", Local(2026, 1, 10, 10, 0), 30, 17, 15, NotificationMode::TEST,
         "2026-01-10 10:00:30"},
        {"a QA delay above an hour stays a delay", Local(2026, 1, 10, 10, 0), 7200, 17, 15,
         NotificationMode::QA, "2026-01-10 12:00:00"},
    };
    for (const Case& c : cases) {
        NotificationDispatcher::testMode = c.mode;
        // The last argument is the second of the fire time. It replaces the origin's own, so
        // 10:00:42 plus a day at 17:16 ends on 17:16:00.
        const DateTime fire =
            NotificationDispatcher::GetScheduledTime(c.origin, c.seconds, c.hour, c.minute, 0);
        EXPECT_EQ(LocalText(fire), c.fires) << c.name;
    }
    // testMode is static and the last case leaves it on QA. Without this the checks below would
    // run in the wrong mode.
    NotificationDispatcher::testMode = NotificationMode::RELEASE;
    // One real hour across the spring change, and the autumn reminder's instant.
    const DateTime spring =
        NotificationDispatcher::GetScheduledTime(Local(2026, 3, 29, 1, 30), 3600, 0, 0, 0);
    // 01:30 local is 00:30 UTC before the change. One hour later is 01:30 UTC, which the clock
    // shows as 03:30: two hours on the wall, one in fact.
    EXPECT_EQ(spring.ToUniversalTime().readingMs, Utc(2026, 3, 29, 1, 30));
    const DateTime autumn =
        NotificationDispatcher::GetScheduledTime(Local(2026, 10, 24, 20, 0), 86400, 19, 0, 0);
    // After the change 19:00 local is 18:00 UTC. The origin, 20:00 in summer time, is also 18:00
    // UTC the day before, so exactly 86400 s pass although the clock reads an hour less.
    EXPECT_EQ(autumn.ToUniversalTime().readingMs, Utc(2026, 10, 25, 18, 0));
}

TEST_F(RemindersTest, TheScheduleCountsFromTheMainMenusStartInLocalTime) {
    // The clock is set before the managers exist and stands at 10:00 local, so the first reminder,
    // one hour on, is due at 11:00.
    SetNow(Utc(2026, 1, 10, 9, 0));  // 10:00 local
    Make(2);
    notifications->Init(true);
    notifications->ReScheduleNotifications();
    std::vector<std::string> fires;
    for (const auto& p : LocalNotifications::scheduled())
        fires.push_back(LocalText({p.notification.fireTimeLocalMs, DateTimeKind::Local}));
    // The title's schedule: 1 h, then 2, 3, 6, 13, 29 and 44 days at their times of day.
    EXPECT_EQ(fires, (std::vector<std::string>{"2026-01-10 11:00:00", "2026-01-12 17:16:00",
                                               "2026-01-13 17:48:00", "2026-01-16 17:39:00",
                                               "2026-01-23 17:19:00", "2026-02-08 17:25:00",
                                               "2026-02-23 17:44:00"}));
    // The entry's seconds are not used.
    GameConfigs::localNotificationData[1]->second = 45;
    // Entry 1 now says 45 s. If that were read, the second reminder would leave 12 January; it
    // stays because the day comes from the fixed schedule.
    notifications->ReScheduleNotifications();
    EXPECT_EQ(LocalText({LocalNotifications::scheduled()[1].notification.fireTimeLocalMs,
                         DateTimeKind::Local}),
              "2026-01-12 17:16:00");
}

TEST_F(RemindersTest, ADueReminderShowsItsBannerForAFewSeconds) {
    SetNow(Utc(2026, 1, 10, 9, 0));
    Make(2);
    notifications->Init(true);
    notifications->ReScheduleNotifications();
    vh::test::LogCapture log;
    // The clock jumps and one frame runs, so the due check compares times and does not count
    // frames. 10:00 UTC is 11:00 local, the first reminder's time, and this is one second before
    // it.
    SetNow(Utc(2026, 1, 10, 9, 59, 59));
    Frame();
    EXPECT_FALSE(LocalNotifications::banner());
    SetNow(Utc(2026, 1, 10, 10, 0, 0));
    Frame();
    auto banner = LocalNotifications::banner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->notification.text, GameConfigs::localNotificationData[0]->content);
    EXPECT_TRUE(log.Contains("notification 1 shown"));
    auto* drawn = engine::World::Current()->Find("Banner");
    ASSERT_TRUE(drawn) << "drawn over the app";
    EXPECT_EQ(drawn->GetComponentInChildren<engine::Text>()->text.empty(), false);
    // 3.9 s and then 0.2 s bracket a display time of 4 s.
    Run(3.9);
    EXPECT_TRUE(LocalNotifications::banner());
    Run(0.2);
    EXPECT_FALSE(LocalNotifications::banner());
    EXPECT_FALSE(engine::World::Current()->Find("Banner"));
    // The banner is gone but the reminder still counts as displayed: hiding the banner does not
    // dismiss it. It has left the schedule, so 7 - 1 = 6 remain.
    EXPECT_EQ(LocalNotifications::displayed().size(), 1u);
    EXPECT_EQ(LocalNotifications::scheduled().size(), 6u);
}

TEST_F(RemindersTest, TheToastShowsTheReplyTextForFourSecondsFromTheLatestCall) {
    MakeManagers();
    engine::GameObject* toast = notifications->_toastUI.get();
    notifications->ShowZDToastMessage();
    EXPECT_TRUE(toast->activeSelf());
    const std::string text = toast->GetChild(0)->GetComponent<engine::Text>()->text;
    EXPECT_EQ(text, MyLocalizationManager::LoadKey("_ZD_MESSAGE_RECEIVED_"));
    // Getting the key itself back would mean that no text was found for it, and the check above
    // would then pass on an untranslated toast.
    EXPECT_NE(text, "_ZD_MESSAGE_RECEIVED_") << "a translated text";
    Run(3);
    // The second call comes 3 s into the first. If the first call's timer still ran, it would hide
    // the toast 1 s from now; after 3.9 s it must still be up, and after 4.1 s gone.
    notifications->ShowZDToastMessage();
    Run(3.9);
    EXPECT_TRUE(toast->activeSelf()) << "4 s counted from the second call";
    Run(0.2);
    EXPECT_FALSE(toast->activeSelf());

    notifications->_toastUI = nullptr;
    notifications->ShowZDToastMessage();  // no toast in the scene: nothing
    // Runs past the 4 s, so a hide that was started in spite of the missing toast would also be
    // caught.
    Run(5);
}

}  // namespace
