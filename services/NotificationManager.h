#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/CorvaneMonoSingleton.h"
#include "framework/MyTime.h"

namespace platform::sdk {
class NotifyPermissionPlugin;
}
namespace engine {
class GameObject;
}

// The user's notification switch, the notification permission of newer devices, the one
// notification channel and the come-back reminders, scheduled again at each main-menu start
// so that they count from the latest visit. Reminders are only for users who are not under
// age. Its object also carries the support-reply toast. Main thread.
class NotificationManager : public CorvaneMonoSingleton<NotificationManager> {
public:
    // The toast; its first child holds the text. May be absent.
    engine::Ref<engine::GameObject> _toastUI;
    static constexpr const char* KEY_ENABLE_NOTIFICATION = "KEY_ENABLE_NOTIFICATION";
    static constexpr const char* KEY_PERMISSION_ASKED = "NotifyPermissionAsked";
    bool _inited = false;
    bool _have_pending_scheduler = false;
    std::unique_ptr<platform::sdk::NotifyPermissionPlugin> _notifyAndroidPlugin;

    static constexpr double kToastSeconds = 4;
    // Devices above this API level ask for the permission to post notifications.
    static constexpr int kPermissionApiLevel = 32;

    NotificationManager();
    ~NotificationManager() override;

    // The user is not under age and the switch is on.
    static bool IsNotificationEnabled();
    static bool isUserAllowNotification();
    static void SetIsUserAllowNotification(bool value);

    // Once per run: the plug-in, the switch, the permission and a reschedule asked for
    // earlier. The switch afterwards, or false.
    bool Init(bool allow);
    // The switch afterwards; refused (false) before Init.
    bool SetAllowNotification(bool value);
    // Cancels and schedules the reminders and follows the push topics; before Init it is
    // remembered for Init.
    void ReScheduleNotifications();
    bool PermissionGranted() const;
    // Asks the user once per install.
    void RequestPermissionAuthorization();
    // All, then the scheduled, then the displayed notifications.
    void ClearAllNotifications();
    // Registers the channel and posts one notification; the id only labels the log line.
    void ScheduleNotifications(int id, const std::string& title, const std::string& text,
                               const DateTime& fireTime);
    // Shows the support-reply toast for 4 s; a new call counts the 4 s anew.
    void ShowZDToastMessage();

    // The notification channel's id: "NotificationChannel_" + the game code.
    static std::string ChannelId();

private:
    engine::Routine HideToastLater();
    uint64_t toastRoutine_ = 0;
};

enum class NotificationMode { TEST = 0, QA = 1, RELEASE = 2 };

// The reminders' fire times.
class NotificationDispatcher {
public:
    static inline NotificationMode testMode = NotificationMode::RELEASE;
    static constexpr int64_t MINUTE = 60, HOUR = 3600, DAY = 86400;
    static constexpr int64_t repeatIntervals_TEST[7] = {30, 35, 40, 45, 50, 55, 60};
    static constexpr int64_t repeatIntervals_QA[7] = {60, 300, 300, 300, 300, 300, 300};
    static constexpr int64_t repeatIntervals_RELEASE[7] = {3600,    172800,  259200, 604800,
                                                           1209600, 2592000, 3888000};
    static inline const int64_t* repeatIntervals = repeatIntervals_RELEASE;

    // Schedules the seven reminders of the configuration, counted from now.
    static void RemindUserToComeback();
    // `origin` (local) plus `seconds`; in RELEASE mode a delay above an hour fires on the
    // calendar day reached at hour:minute:second local time, unless that time is already past,
    // when it fires `seconds` after the origin.
    static DateTime GetScheduledTime(const DateTime& origin, int64_t seconds, int hour, int minute,
                                     int second);
};
