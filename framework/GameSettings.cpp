/*
 * Keeps an ordered key list in memory and moves it to and from one preference string. Set changes
 * only the list, so a change lasts once SaveSettings runs, and LoadSettings drops whatever was not
 * saved. The other functions delete stored data or query the device and leave the list as it is.
 */
#include "framework/GameSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/CorvaneDebug.h"
#include "framework/GameConfigs.h"

void GameSettings::OrderedData::Set(const std::string& key, int64_t value) {
    for (auto& [k, v] : entries_)
        if (k == key) {
            v = value;
            return;
        }
    entries_.emplace_back(key, value);
}

// The pointer goes into the vector, so a later Set that adds a key, or a Clear, can leave it
// dangling.
const int64_t* GameSettings::OrderedData::Find(const std::string& key) const {
    for (auto& [k, v] : entries_)
        if (k == key) return &v;
    return nullptr;
}

void GameSettings::SaveSettings() {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : Data.entries()) j[k] = v;
    engine::Prefs::SetString(GameSettingKey, j.dump());
}

void GameSettings::LoadSettings() {
    Data.Clear();
    if (!engine::Prefs::HasKey(GameSettingKey)) return;
    // The false argument turns parse exceptions off; malformed text yields a discarded value,
    // which fails the object test below.
    auto j =
        nlohmann::ordered_json::parse(engine::Prefs::GetString(GameSettingKey), nullptr, false);
    if (!j.is_object()) {
        CorvaneDebug::LogError("[GameSettings] the stored settings are not a JSON object");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.value().is_number_integer()) Data.Set(it.key(), it.value().get<int64_t>());
}

void GameSettings::ClearCacheGameSetting() {
    // Data keeps its entries, so a later SaveSettings writes them back.
    if (engine::Prefs::HasKey(GameSettingKey)) engine::Prefs::DeleteKey(GameSettingKey);
}

void GameSettings::ClearAllPreferenceKeys() {
    engine::Prefs::DeleteAll();
}

void GameSettings::ClearSaveFiles() {
    for (int slot = 0; slot < 3; ++slot) {
        auto path = engine::Files::Data("Save/" + std::to_string(slot) + ".sav");
        if (engine::Files::Exists(path)) engine::Files::Delete(path);
    }
}

void GetInfoNativeDevice::getNativeDensity() {
    GameConfigs::nativeRender = engine::SystemInfo::displayDensity();
    engine::Log::Info("Get Native density " + std::to_string(GameConfigs::nativeRender));
}

int GetInfoNativeDevice::getSDKLevel() {
    return engine::SystemInfo::androidSdkLevel();
}
