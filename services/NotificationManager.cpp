/*
 * Keeps the device's reminders in line with the user's age, the stored switch and the latest
 * visit. Init has to come first: until then SetAllowNotification refuses, and
 * ReScheduleNotifications only leaves a flag that Init picks up. A reschedule cancels everything,
 * then has the dispatcher work out a fire time for each usable configuration entry and hand it
 * back to ScheduleNotifications. The switch is kept in Prefs and the age comes from the account,
 * so both are read afresh at each test.
 */
#include "services/NotificationManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Text.h"
#include "framework/CorvaneDebug.h"
#include "framework/GameConfigs.h"
#include "framework/GameSettings.h"
#include "framework/MyLocalizationManager.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/NotifyPermissionPlugin.h"
#include "services/FirebaseManager.h"
#include "services/ServiceSettings.h"

namespace sdk = platform::sdk;

NotificationManager::NotificationManager() = default;
NotificationManager::~NotificationManager() = default;

bool NotificationManager::IsNotificationEnabled() {
    return ServiceSettings::AgeType() != GameConfigs::TYPE_AGE::underage &&
           isUserAllowNotification();
}

// The default of 1 means the switch is on until something stores another value.
bool NotificationManager::isUserAllowNotification() {
    return engine::Prefs::GetInt(KEY_ENABLE_NOTIFICATION, 1) == 1;
}

void NotificationManager::SetIsUserAllowNotification(bool value) {
    engine::Prefs::SetInt(KEY_ENABLE_NOTIFICATION, value ? 1 : 0);
}

bool NotificationManager::Init(bool allow) {
    if (_inited) return false;
    _inited = true;
    ServiceSettings::ConfigureCollector();
    // Level 33 and above looks up the plug-in; level 32 and below needs none and leaves the
    // pointer null. A class that is not found is only logged, and PermissionGranted then answers
    // false.
    if (GetInfoNativeDevice::getSDKLevel() > kPermissionApiLevel) {
        const std::string className = ServiceSettings::NotificationPluginClass();
        _notifyAndroidPlugin = sdk::NotifyPermissionPlugin::Find(className);
        if (_notifyAndroidPlugin)
            _notifyAndroidPlugin->Initialize(engine::Application::identifier());
        else
            engine::Log::Warning(std::string("[NotificationManager] the setting \"") +
                                 ServiceSettings::kNotificationPluginClass +
                                 "\" names no notification plug-in");
    }
    // The stored switch is tested before allow is written, so Init cannot turn on a switch that
    // was turned off earlier, nor change it for a user under age.
    if (!IsNotificationEnabled()) return false;
    SetIsUserAllowNotification(allow);
    if (isUserAllowNotification() && IsNotificationEnabled())
        RequestPermissionAuthorization();
    else
        ClearAllNotifications();
    // _inited is already true here, so the call below really schedules instead of setting the flag
    // again.
    if (_have_pending_scheduler) {
        _have_pending_scheduler = false;
        ReScheduleNotifications();
    }
    return isUserAllowNotification();
}

bool NotificationManager::SetAllowNotification(bool value) {
    if (!_inited) return false;
    // An unchanged value ends here, with no permission request and nothing cancelled.
    if (value == isUserAllowNotification()) return value;
    SetIsUserAllowNotification(value);
    // For a user under age the switch is stored but notifications are cleared all the same.
    // Turning it on schedules no reminders by itself; that is left to ReScheduleNotifications. The
    // result is the switch, not whether notifications are enabled.
    if (isUserAllowNotification() && IsNotificationEnabled())
        RequestPermissionAuthorization();
    else
        ClearAllNotifications();
    return isUserAllowNotification();
}

void NotificationManager::ReScheduleNotifications() {
    if (!_inited) {
        _have_pending_scheduler = true;
        return;
    }
    if (!IsNotificationEnabled()) return;
    // ScheduleNotifications passes no id to the device, so a new reminder cannot replace an old
    // one. Without this cancel each visit would add another set.
    ClearAllNotifications();
    NotificationDispatcher::RemindUserToComeback();
    if (auto* fb = FirebaseManager::instance()) fb->SubscribeTopics();
}

bool NotificationManager::PermissionGranted() const {
    if (GetInfoNativeDevice::getSDKLevel() <= kPermissionApiLevel) return true;
    return _notifyAndroidPlugin && _notifyAndroidPlugin->HasPermission();
}

void NotificationManager::RequestPermissionAuthorization() {
    if (GetInfoNativeDevice::getSDKLevel() <= kPermissionApiLevel || PermissionGranted() ||
        engine::Prefs::HasKey(KEY_PERMISSION_ASKED))
        return;
    // Written before the request, so the user counts as asked whatever the answer is. Only the
    // presence of the key is tested, not its value.
    engine::Prefs::SetInt(KEY_PERMISSION_ASKED, 1);
    if (_notifyAndroidPlugin) _notifyAndroidPlugin->RequestPermission();
}

void NotificationManager::ClearAllNotifications() {
    sdk::LocalNotifications::CancelAllNotifications();
    sdk::LocalNotifications::CancelAllScheduledNotifications();
    sdk::LocalNotifications::CancelAllDisplayedNotifications();
}

std::string NotificationManager::ChannelId() {
    return "NotificationChannel_" + GameConfigs::GameCode;
}

void NotificationManager::ScheduleNotifications(int id, const std::string& title,
                                                const std::string& text, const DateTime& fireTime) {
    // The channel is registered with every notification, so callers need no set-up step before the
    // first one.
    sdk::NotificationChannel channel;
    channel.id = ChannelId();
    channel.name = GameConfigs::gameName;
    channel.description = "Generic notifications";
    channel.importance = sdk::NotificationChannel::Default;
    channel.canBypassDnd = false;
    channel.canShowBadge = false;
    channel.enableLights = true;
    channel.enableVibration = true;
    channel.lockScreenVisibility = sdk::NotificationChannel::Public;
    sdk::LocalNotifications::RegisterNotificationChannel(channel);

    sdk::LocalNotification notification;
    notification.title = title;
    notification.text = text;
    notification.smallIcon = "app_icon";
    notification.largeIcon = "app_icon";
    // The field takes a local clock reading, so the time is converted whatever kind the caller
    // passed.
    notification.fireTimeLocalMs = fireTime.ToLocalTime().readingMs;
    sdk::LocalNotifications::SendNotification(notification, channel.id);
    CorvaneDebug::Log("[NotificationManager] reminder " + std::to_string(id) + " at " +
                      fireTime.ToLocalTime().ToString("dd/MM/yyyy HH:mm:ss"));
}

void NotificationManager::ShowZDToastMessage() {
    engine::GameObject* toast = _toastUI.get();
    if (!toast) return;
    toast->SetActive(true);
    if (engine::GameObject* child = toast->GetChild(0))
        if (auto* label = child->GetComponent<engine::Text>())
            label->text = MyLocalizationManager::LoadKey("_ZD_MESSAGE_RECEIVED_");
    // The earlier countdown has to stop, or it would hide the renewed toast too soon. Shown at
    // second 0 and again at 3, the toast would vanish at 4 instead of 7.
    if (toastRoutine_) StopCoroutine(toastRoutine_);
    toastRoutine_ = StartCoroutine(HideToastLater());
}

engine::Routine NotificationManager::HideToastLater() {
    co_await engine::Seconds(kToastSeconds);
    // Zero marks that no countdown is running, so the next toast does not try to stop a finished
    // one. The toast is looked up again because it may have gone during the wait.
    toastRoutine_ = 0;
    if (engine::GameObject* toast = _toastUI.get()) toast->SetActive(false);
}

// ---------------------------------------------------------------- dispatcher

void NotificationDispatcher::RemindUserToComeback() {
    if (!NotificationManager::IsNotificationEnabled()) return;
    auto* manager = NotificationManager::instance();
    if (!manager) return;
    switch (testMode) {
        case NotificationMode::TEST:
            repeatIntervals = repeatIntervals_TEST;
            break;
        case NotificationMode::QA:
            repeatIntervals = repeatIntervals_QA;
            break;
        case NotificationMode::RELEASE:
            repeatIntervals = repeatIntervals_RELEASE;
            break;
    }
    const auto& entries = GameConfigs::localNotificationData;
    // The limit of seven matches the length of the interval tables. A null entry is skipped but
    // keeps its place: in TEST mode the entry at index 3 waits 45 s even if the one at index 2 is
    // null.
    for (int i = 0; i < 7 && i < static_cast<int>(entries.size()); ++i) {
        if (!entries[i]) continue;
        const LocalNotificationData& entry = *entries[i];
        const DateTime origin = DateTime::UtcFromUnixMs(MyTime::CurrentUnixTime()).ToLocalTime();
        const bool release = testMode == NotificationMode::RELEASE;
        // In RELEASE mode delay and time of day come from the entry; the other modes take the
        // delay from the chosen table, and GetScheduledTime then ignores the 17:15 given here.
        const int64_t delay = release ? entry.delay : repeatIntervals[i];
        const int hour = release ? entry.hour : 17;
        const int minute = release ? entry.minute : 15;
        manager->ScheduleNotifications(i, entry.title, entry.content,
                                       GetScheduledTime(origin, delay, hour, minute, 0));
    }
}

DateTime NotificationDispatcher::GetScheduledTime(const DateTime& origin, int64_t seconds, int hour,
                                                  int minute, int second) {
    // The delay counts on the clock, so an hour is an hour across a change of the zone's offset;
    // the time of day is read on the local calendar.
    const int64_t originUtc = origin.ToUniversalTime().readingMs;
    const DateTime t = DateTime::UtcFromUnixMs(originUtc + seconds * 1000).ToLocalTime();
    // Take an origin of Monday 20:00, a time of day of 17:00 and no change of offset. A delay of
    // 172800 s reaches Wednesday 20:00 and fires on Wednesday at 17:00. A delay of 7200 s reaches
    // Monday 22:00, but 17:00 has gone by, so it stays at 22:00. Exactly 3600 s is not above an
    // hour and keeps the plain delay.
    if (seconds > HOUR && testMode == NotificationMode::RELEASE) {
        const DateTime atTime = DateTime::FromParts(t.year(), t.month(), t.day(), hour, minute,
                                                    second, 0, DateTimeKind::Local);
        // Never in the past: a time of day already gone falls back to the plain delay.
        if (atTime.ToUniversalTime().readingMs >= originUtc) return atTime;
    }
    return t;
}
