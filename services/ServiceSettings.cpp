/*
 * Turns raw settings and the account's age into values the services can use directly. Each call
 * reads its source again, and a missing value becomes an empty result or the cautious choice, so
 * callers need not look into the settings map themselves.
 */
#include "services/ServiceSettings.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "framework/AppSettings.h"
#include "framework/Installed.h"
#include "platform/sdk/Collector.h"
#include "saves/SaveSeams.h"

std::optional<std::string> ServiceSettings::AttributionDevKey() {
    auto key = AppSettings::Get(kAttributionKey);
    // The length is tested first, then each character; a single one that is not a letter or digit
    // refuses the whole key.
    bool ok = key && key->size() == 22;
    if (ok)
        for (char c : *key)
            if (!std::isalnum(static_cast<unsigned char>(c))) ok = false;
    if (!ok) {
        engine::Log::Warning(std::string("[AnalyticsManager] the setting \"") + kAttributionKey +
                             "\" is missing or not 22 letters and digits: attribution is off");
        return std::nullopt;
    }
    return key;
}

std::string ServiceSettings::NotificationPluginClass() {
    const auto members = AppSettings::ReadMembers();
    auto it = members.find(kNotificationPluginClass);
    return it != members.end() && it->second ? *it->second : "";
}

void ServiceSettings::ConfigureCollector() {
    // The first configuration stands, so repeated calls do nothing. Without an address setting,
    // options.address keeps its default, while the folder is set in either case.
    if (platform::sdk::Collector::configured()) return;
    platform::sdk::Collector::Options options;
    const auto members = AppSettings::ReadMembers();
    if (auto it = members.find(kCollectorAddress); it != members.end() && it->second)
        options.address = *it->second;
    options.folder = engine::Files::Data(platform::sdk::Collector::kFolder);
    platform::sdk::Collector::Configure(std::move(options));
}

GameConfigs::TYPE_AGE ServiceSettings::AgeType() {
    // The account's number is cast as it is, so its values must stay in step with TYPE_AGE.
    auto* account = Installed<ISaveAccount>::Get();
    return account ? static_cast<GameConfigs::TYPE_AGE>(account->AgeType())
                   : GameConfigs::TYPE_AGE::underage;
}
