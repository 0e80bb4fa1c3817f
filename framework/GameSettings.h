#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The controller button assignment as one flat JSON object under "GameSetting": member names
// are physical controller buttons ("A", "LeftBumper"...), values the console function numbers.
class GameSettings {
public:
    static constexpr const char* GameSettingKey = "GameSetting";

    // Members in the order they were first added.
    class OrderedData {
    public:
        void Set(const std::string& key, int64_t value);
        const int64_t* Find(const std::string& key) const;
        void Clear() { entries_.clear(); }
        size_t size() const { return entries_.size(); }
        const std::vector<std::pair<std::string, int64_t>>& entries() const { return entries_; }

    private:
        std::vector<std::pair<std::string, int64_t>> entries_;
    };

    static inline OrderedData Data;

    // Writes Data as JSON without whitespace under "GameSetting".
    static void SaveSettings();
    // Data from "GameSetting" when it holds a JSON object (its integer members); else empty.
    static void LoadSettings();
    static void ClearCacheGameSetting();
    static void ClearAllPreferenceKeys();
    // Deletes "Save/0.sav", "Save/1.sav" and "Save/2.sav" of the data directory when present.
    static void ClearSaveFiles();
};

// Android display and system queries.
class GetInfoNativeDevice {
public:
    static void getNativeRender() { getNativeDensity(); }
    // Stores the display's logical density factor in GameConfigs::nativeRender.
    static void getNativeDensity();
    static int getSDKLevel();
};
