#pragma once

#include <optional>
#include <string>

#include "framework/GameConfigs.h"

// What the outside services read of the settings file (framework/AppSettings) and of the
// account. Values are never logged: only the names of the settings are.
class ServiceSettings {
public:
    static constexpr const char* kAttributionKey = "attributionDevKey";
    static constexpr const char* kCollectorAddress = "collectorAddress";
    static constexpr const char* kNotificationPluginClass = "notificationPluginClass";

    // The attribution developer key when the settings give one of 22 letters and digits;
    // otherwise none, with one log line naming the setting.
    static std::optional<std::string> AttributionDevKey();
    // The class name of the notification permission plug-in ("" when not set).
    static std::string NotificationPluginClass();
    // Points the collector at the settings' address, or at the data directory's files, unless
    // it is configured already.
    static void ConfigureCollector();
    // The account's age class (AccountManager.AgeType); under age while no account is alive,
    // so that a user of unknown age is offered nothing.
    static GameConfigs::TYPE_AGE AgeType();
};
