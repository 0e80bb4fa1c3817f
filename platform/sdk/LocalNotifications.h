#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::sdk {

// A notification channel of the device's local-notification service. Registering a channel
// with a known id updates it.
struct NotificationChannel {
    enum Importance { None = 0, Low = 2, Default = 3, High = 4 };
    enum Visibility { Secret = -1, Private = 0, Public = 1 };
    std::string id;
    std::string name;
    std::string description;
    int importance = Default;
    bool canBypassDnd = false;
    bool canShowBadge = true;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<int64_t> vibrationPattern;  // empty: the device's own
    int lockScreenVisibility = Public;
    bool operator==(const NotificationChannel&) const = default;
};

// A scheduled notification; everything but the texts, icons and time at the service's
// defaults unless set.
struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    // When it fires, as a reading of the device's local clock (milliseconds since 1970-01-01
    // 00:00 local); the service turns it into an instant with the device's zone.
    int64_t fireTimeLocalMs = 0;
    int style = 0;  // none
    std::optional<int> number;
    bool shouldAutoCancel = false;
    std::string group;
    std::string sortKey;
    std::optional<int64_t> repeatIntervalMs;
    bool operator==(const LocalNotification&) const = default;
};

// The device's local-notification service: channels, scheduling, the three cancels. A
// scheduled notification that falls due while the app runs is shown as a banner drawn over
// the app for a few seconds (and a log line); one whose time has passed shows at once. What
// the service is asked is recorded and handed to the collector ("notifications"). Main thread.
class LocalNotifications {
public:
    struct Call {
        std::string op;  // "RegisterNotificationChannel", "SendNotification",
                         // "CancelAllNotifications", "CancelAllScheduledNotifications",
                         // "CancelAllDisplayedNotifications"
        std::optional<NotificationChannel> channel;
        std::optional<LocalNotification> notification;
        std::string channelId;
        int id = 0;
    };
    struct Posted {
        int id = 0;
        std::string channelId;
        LocalNotification notification;
        int64_t fireUnixMs = 0;
    };

    static void RegisterNotificationChannel(const NotificationChannel& channel);
    // The notification's id.
    static int SendNotification(const LocalNotification& notification,
                                const std::string& channelId);
    static void CancelAllNotifications();
    static void CancelAllScheduledNotifications();
    static void CancelAllDisplayedNotifications();

    static std::vector<Call> calls();
    static std::vector<Posted> scheduled();
    static std::vector<Posted> displayed();
    static std::vector<NotificationChannel> channels();
    // The banner on screen now, if any.
    static std::optional<Posted> banner();
    static void ResetForTesting();

    static constexpr double kBannerSeconds = 4;
    static constexpr const char* kService = "notifications";
    // Called each frame by the banner's host object.
    static void Tick();
};

}  // namespace platform::sdk
