/*
 * Turns the title's JSON text and the app settings into the static configuration fields, and keeps
 * consent, age limits and ROM language in the preferences. LoadConfigFrom drives the load: Parse
 * flattens the JSON to texts, the settings are laid over them, and GetValue feeds each field. ROM
 * choice and notifications have their own steps within that load. The preference accessors work
 * without a load, but accepting consent copies the current in-memory country and limits, so those
 * must be set first.
 */
#include "framework/GameConfigs.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/AppSettings.h"
#include "framework/CorvaneDebug.h"
#include "framework/MyLocalizationManager.h"
#include "framework/StringFormat.h"
#include "framework/UnicodeText.h"
#include "platform/sdk/CountryDetectorAndroid.h"

namespace {

// Keeps empty pieces and returns at least one element: "a,,b" gives "a", "" and "b", and an empty
// text gives a single "". Callers that count pieces rely on this.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
}

// Accepts a text only when the whole of it is a number that fits T. "12" gives 12, while "", "12a"
// and an overflowing value give none. from_chars does not take a leading '+', so that is skipped
// first.
template <class T>
std::optional<T> ParseNumber(const std::string& text) {
    T value{};
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return value;
}

DateTime LocalNow() {
    return DateTime::UtcFromUnixMs(engine::Time::UnixMs()).ToLocalTime();
}

}  // namespace

// CURRENT is the clock at the moment of this call, while NEXT is the stored scheduledTime.
std::string LocalNotificationData::Log() const {
    const char* pattern = "dd/MM/yyyy HH:mm:ss";
    return "\n - TITLE  : " + title + "\n - CONTENT: " + content +
           "\n - DELAY  : " + std::to_string(delay) + "\n - HOUR   : " + std::to_string(hour) +
           "\n - MINUTE : " + std::to_string(minute) + "\n - SECOND : " + std::to_string(second) +
           "\n - CURRENT: " + LocalNow().ToString(pattern) +
           "\n - NEXT   : " + scheduledTime.ToString(pattern);
}

// ---- consent part

bool GameConfigs::ConsentAccepted() {
    return engine::Prefs::GetInt(KEY_CONSENT_ACCEPTED, 0) == 1;
}

// Acceptance also records the country type, country code and both age limits in force at that
// moment, so a later run can compare against them. Withdrawing consent clears only the flag and
// leaves that record as it was.
void GameConfigs::SetConsentAccepted(bool value) {
    if (value) {
        // The record is written before the flag, so the flag is not set ahead of the values that
        // belong to it.
        SetSavedCountryType(eCountryType);
        SetSavedCountryCode(CountryCode());
        SetSavedLimitOverAge(userAgeGateOverAge);
        SetSavedLimitUnderAge(userAgeGateUnderage);
    }
    engine::Prefs::SetInt(KEY_CONSENT_ACCEPTED, value ? 1 : 0);
}

// Stored inverted: 0 means generic and 1 means not. A player who never chose therefore reads as
// generic.
bool GameConfigs::IsAdTypeGeneric() {
    return engine::Prefs::GetInt(KEY_AD_TYPE_SELECTION, 0) == 0;
}
void GameConfigs::SetIsAdTypeGeneric(bool value) {
    engine::Prefs::SetInt(KEY_AD_TYPE_SELECTION, value ? 0 : 1);
}

// Stored inverted like the ad type, so tracking reads as anonymous until something else is saved.
bool GameConfigs::IsAnonymousTracking() {
    return engine::Prefs::GetInt(KEY_TRACKING_ANONYMOUS, 0) == 0;
}
void GameConfigs::SetIsAnonymousTracking(bool value) {
    engine::Prefs::SetInt(KEY_TRACKING_ANONYMOUS, value ? 0 : 1);
}

bool GameConfigs::ConsentUpdated() {
    return engine::Prefs::GetInt(KEY_CONSENT_UPDATED, 0) == 1;
}
void GameConfigs::SetConsentUpdated(bool value) {
    engine::Prefs::SetInt(KEY_CONSENT_UPDATED, value ? 1 : 0);
}

std::string GameConfigs::SavedCountryCode() {
    return engine::Prefs::GetString(KEY_SAVED_COUNTRY_CODE, "");
}
void GameConfigs::SetSavedCountryCode(const std::string& value) {
    engine::Log::Info("SavedCountryCode " + SavedCountryCode() + " -> " + value);
    engine::Prefs::SetString(KEY_SAVED_COUNTRY_CODE, value);
}

// Reads as coppa while nothing has been saved.
GameConfigs::TYPE_COUNTRY_INDEX GameConfigs::SavedCountryType() {
    return static_cast<TYPE_COUNTRY_INDEX>(
        engine::Prefs::GetInt(KEY_SAVED_COUNTRY_TYPE, static_cast<int>(TYPE_COUNTRY_INDEX::coppa)));
}
void GameConfigs::SetSavedCountryType(TYPE_COUNTRY_INDEX value) {
    engine::Log::Info("SavedCountryType " + std::to_string(static_cast<int>(SavedCountryType())) +
                      " -> " + std::to_string(static_cast<int>(value)));
    engine::Prefs::SetInt(KEY_SAVED_COUNTRY_TYPE, static_cast<int>(value));
}

// Asks the platform detector once and caches the lower-case answer. An empty answer is not
// remembered, so the next call asks again.
std::string GameConfigs::CountryCode() {
    if (countryCode.empty())
        countryCode = UnicodeText::ToLower(CountryDetectorAndroid::GetCountryCode());
    return countryCode;
}

// Both saved limits read as 13 until consent has been accepted or a limit set.
int GameConfigs::SavedLimitOverAge() {
    return engine::Prefs::GetInt(KEY_SAVED_LIMIT_OVER_AGE, 13);
}
int GameConfigs::SavedLimitUnderAge() {
    return engine::Prefs::GetInt(KEY_SAVED_LIMIT_UNDER_AGE, 13);
}

void GameConfigs::SetSavedLimitOverAge(int value) {
    engine::Log::Info("SavedLimitOverAge " + std::to_string(SavedLimitOverAge()) + " -> " +
                      std::to_string(value));
    engine::Prefs::SetInt(KEY_SAVED_LIMIT_OVER_AGE, value);
}

void GameConfigs::SetSavedLimitUnderAge(int value) {
    engine::Log::Info("SavedLimitUnderAge " + std::to_string(SavedLimitUnderAge()) + " -> " +
                      std::to_string(value));
    engine::Prefs::SetInt(KEY_SAVED_LIMIT_UNDER_AGE, value);
}

// ---- title part

std::string GameConfigs::SETTING_PATH() {
    return engine::Files::DataPath().string() + "/Settings";
}
std::string GameConfigs::DOWNLOAD_PATH() {
    return engine::Files::DataPath().string() + "/Downloads";
}

int GameConfigs::indexGame() {
    return engine::Prefs::GetInt(KEY_INDEX_GAME, 0);
}
void GameConfigs::SetIndexGame(int value) {
    engine::Prefs::SetInt(KEY_INDEX_GAME, value);
}
// The default "EN" has a second role: ChooseRomLanguage takes a stored "EN" to mean that the
// device's language may still replace it.
std::string GameConfigs::ROMLanguageCode() {
    return engine::Prefs::GetString(KEY_ROM_LANGUAGE_CODE, "EN");
}
void GameConfigs::SetROMLanguageCode(const std::string& value) {
    engine::Prefs::SetString(KEY_ROM_LANGUAGE_CODE, value);
}
bool GameConfigs::FirstLaunch() {
    return engine::Prefs::GetInt(KEY_FIRST_LAUNCH, 1) == 1;
}

// An unchanged value writes nothing. A change is saved at once, unlike in the other setters here,
// which leave saving to others.
void GameConfigs::SetFirstLaunch(bool value) {
    if (FirstLaunch() == value) return;
    engine::Prefs::SetInt(KEY_FIRST_LAUNCH, value ? 1 : 0);
    engine::Prefs::Save();
}

// Flattens the root object to texts. A string is taken as it is, null becomes an empty optional
// under its key, and other values become their JSON text, so 5 and "5" both read as "5" and true
// reads as "true".
std::optional<ConfigObject> GameConfigs::Parse(const std::string& configText) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which is not
    // an object, and so the result is none.
    auto doc = nlohmann::json::parse(configText, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    ConfigObject out;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto& v = it.value();
        if (v.is_null())
            out[it.key()] = std::nullopt;
        else if (v.is_string())
            out[it.key()] = v.get<std::string>();
        else
            out[it.key()] = v.dump();
    }
    return out;
}

// An absent key and a null value both read as "", but only the absent key is reported as an error.
std::string GameConfigs::GetValue(const std::string& key, const ConfigObject& config) {
    auto it = config.find(key);
    if (it == config.end()) {
        CorvaneDebug::LogError("CONTROL", StringFormat("ERROR - NO CONFIG FOUND FOR KEY {0}", key));
        return "";
    }
    return it->second.value_or("");
}

// Drops the dots and reads what remains as one number: "1.2.3" gives 123. A version with letters
// in it, or one too large for an int, gives 0.
int GameConfigs::internalGetClientVersion() {
    std::string digits;
    for (char c : engine::Application::version())
        if (c != '.') digits += c;
    return ParseNumber<int>(digits).value_or(0);
}

// Picks the ROM path from the device's language and the stored code. With languages "EN,FR", two
// ROM names, a French device and "EN" stored, it selects "ROMs/R_FR" and stores "FR". From then on
// the stored "FR" wins, whatever the device's language is.
void GameConfigs::ChooseRomLanguage() {
    const auto& L = romLanguages;
    const auto& N = romNames;
    const std::string d = MyLocalizationManager::LanguageCode();
    // The lists must pair up and offer a real choice; otherwise the device's language is not
    // considered.
    if (L.size() >= 2 && L.size() == N.size()) {
        for (const auto& entry : L) {
            if (UnicodeText::ToLower(entry) != UnicodeText::ToLower(d)) continue;
            if (ROMLanguageCode() == "EN") {
                std::string code = UnicodeText::ToUpper(d);
                selectedRomName = "ROMs/R_" + code;
                SetROMLanguageCode(code);
                return;
            }
            // The language is offered, but an earlier choice is stored, so the search ends and the
            // stored code is used below.
            break;
        }
    } else if (L.size() != N.size()) {
        CorvaneDebug::LogError("ROM", "CONFIG ERROR: LANGUAGES AND ROM NAMES INDICES DO NOT MATCH");
    } else {
        CorvaneDebug::LogError("ROM", "romLaguages < 1, use default US ROM");
    }
    // Reached by a mismatch, a single language, a language not on offer or an earlier choice. With
    // nothing stored this gives "ROMs/R_EN".
    selectedRomName = "ROMs/R_" + ROMLanguageCode();
}

// Fills slot n - 1 from "local_notification_n". For example "2-d-17:16:00" gives a delay of 2 *
// 86400 = 172800 seconds with hour 17 and minute 16, and "1-h-00:00:00" gives 3600 seconds. A
// missing, null or malformed entry leaves its slot empty, so readers must test each slot.
void GameConfigs::LoadNotificationConfigs(const ConfigObject& config) {
    CorvaneDebug::Log("NOTIFICATION", "[GameConfigs] LoadNotificationConfigs!");
    // Starting from seven empty slots keeps entries of an earlier load from surviving, and lets
    // the index follow the key's number even when some are missing.
    localNotificationData.assign(7, std::nullopt);
    for (int n = 1; n <= 7; ++n) {
        const std::string key = "local_notification_" + std::to_string(n);
        auto it = config.find(key);
        if (it == config.end()) GetValue(key, config);  // reports the missing key
        if (it == config.end() || !it->second) continue;
        // count-unit-hh:mm:ss; an entry that does not read so leaves its slot empty.
        auto parts = Split(*it->second, '-');
        // The pieces are read only when there are exactly three; otherwise the count stays empty
        // and the entry is rejected below.
        auto time = parts.size() == 3 ? Split(parts[2], ':') : std::vector<std::string>{};
        auto count = parts.size() == 3 ? ParseNumber<int64_t>(parts[0]) : std::nullopt;
        std::optional<int> h, m, s;
        if (time.size() == 3)
            h = ParseNumber<int>(time[0]), m = ParseNumber<int>(time[1]),
            s = ParseNumber<int>(time[2]);
        if (!count || !h || !m || !s) {
            CorvaneDebug::LogError(
                "NOTIFICATION", "[GameConfigs] LoadNotificationConfigs | " + key + " is malformed");
            continue;
        }
        LocalNotificationData data;
        // Only "h" counts in hours; any other unit text is taken as days.
        const int64_t unit = parts[1] == "h" ? 3600 : 86400;
        // The division tests the range before multiplying, since signed overflow is undefined in
        // C++. A count too large for the product gives a delay of 0.
        data.delay = *count > INT64_MAX / unit || *count < INT64_MIN / unit ? 0 : *count * unit;
        data.hour = *h, data.minute = *m, data.second = *s;
        data.title = engine::Application::productName();
        data.content = MyLocalizationManager::LoadKey("_LOCAL_NOTIFICATION_" + std::to_string(n));
        data.scheduledTime = LocalNow();
        CorvaneDebug::Log("NOTIFICATION", "[GameConfigs] LoadNotificationConfigs | " +
                                              std::to_string(n) + " |  " + data.Log());
        localNotificationData[n - 1] = std::move(data);
    }
    // Runs after the loop, when the localized contents are in place.
    ReplaceEmoji();
}

void GameConfigs::ReplaceEmoji() {
    if (!removeEmoji) return;
    for (auto& entry : localNotificationData)
        if (entry) entry->content = UnicodeText::RemoveCodeUnitsFrom(entry->content, 0xC350);
}

void GameConfigs::LoadConfig() {
    LoadConfigFrom(ConfigString::value);
}

// Loads from any text, which lets a caller use something other than the built-in configuration. If
// the text is not a JSON object, the fields keep their earlier values, yet the configuration still
// counts as loaded.
void GameConfigs::LoadConfigFrom(const std::string& configText) {
    if (auto parsed = Parse(configText)) {
        ConfigObject& config = *parsed;
        // The settings go in before any field is read, and they win over the title's text for the
        // same key. This is how ids that the title's text does not carry reach the fields below.
        for (const auto& key : AppSettings::Keys())
            if (auto v = AppSettings::Get(key)) config[key] = *v;

        gameKey = GetValue("gameKey", config);
        gameAlias = GetValue("gameAlias", config);
        gameName = GetValue("gameName", config);
        // A value that is not a number leaves cifVersion as it was.
        if (auto v = ParseNumber<int>(GetValue("cifVersion", config)))
            cifVersion = *v;
        else
            CorvaneDebug::LogError("CVN", "[LoadConfig] - cifVersion is not a number");
        isDecimal = GetValue("hiscoreDecimal", config) == "1";
        isShort = GetValue("hiscoreIsShort", config) == "1";

        romLanguages = Split(GetValue("selectedRomLanguages", config), ',');
        romNames = Split(GetValue("selectedRomName", config), ',');
        // Needs both lists from the two lines above, and may store a new ROM language code.
        ChooseRomLanguage();
        romAlias = Split(GetValue("RomAlias", config), ',');

        iOS_AppId = GetValue("iOS_AppId", config);
        android_AppId = GetValue("android_AppID", config);
        KestrelAds_GameID_iOS = GetValue("KestrelAds_GameID_iOS", config);
        KestrelAds_GameID_Android = GetValue("KestrelAds_GameID_Android", config);
        KestrelAds_Banner_PlacementID = GetValue("KestrelAds_Banner_PlacementID", config);
        KestrelAds_GameID_iOS_COPPA = GetValue("KestrelAds_GameID_iOS_COPPA", config);
        KestrelAds_GameID_Android_COPPA = GetValue("KestrelAds_GameID_Android_COPPA", config);
        KestrelAds_Banner_PlacementID_COPPA =
            GetValue("KestrelAds_Banner_PlacementID_COPPA", config);
        iOS_leaderboardName = GetValue("iOS_LeaderboardName", config);
        xpromo_router = GetValue("XPromo_Router", config);

        // The block is skipped when the key is absent, leaving the start-button fields untouched.
        // A null value counts as present and then fails as a number.
        if (config.count("dynamicStartButton")) {
            auto dynamic = ParseNumber<int>(GetValue("dynamicStartButton", config));
            auto address = ParseNumber<int>(GetValue("gameModeAddress", config));
            // Modes are gathered here first, so one bad entry keeps the whole list from being
            // taken over.
            std::vector<int> modes;
            bool ok = dynamic && address;
            for (const auto& entry : Split(GetValue("actionModeList", config), ';')) {
                // Empty pieces are allowed: "1;;2" gives 1 and 2, and an empty list is valid and
                // gives no modes.
                if (entry.empty()) continue;
                auto mode = ParseNumber<int>(entry);
                if (!mode)
                    ok = false;
                else
                    modes.push_back(*mode);
            }
            if (ok) {
                // Zero or a negative number switches the button off without being an error.
                useDynamicStartButton = *dynamic > 0;
                gameModeAddress = *address;
                actionModeList.insert(actionModeList.end(), modes.begin(), modes.end());
            } else {
                CorvaneDebug::LogError("CVN", "[LoadConfig] - Cannot config start button");
                useDynamicStartButton = false;
                actionModeList.clear();
            }
        }

        LoadNotificationConfigs(config);

        facebookAppID = GetValue("FacebookAppID", config);
        facebookAppLinkURL = GetValue("FacebookAppLinkURL", config);
        facebookAppImageURL = GetValue("FacebookAppImageURL", config);
        GameCode = GetValue("GameCode", config);

        const std::string port = GetValue("Port", config);
        // An absent, null or empty port means 0 without the malformed-port error; a text that is
        // not an unsigned 32-bit number is reported and also gives 0.
        if (port.empty()) {
            Port = 0;
        } else if (auto v = ParseNumber<uint32_t>(port)) {
            Port = *v;
        } else {
            CorvaneDebug::LogError("CVN", "[LoadConfig] - Port is not a port number");
            Port = 0;
        }
    }
    // Set outside the branch, so it is true after a failed parse too and does not prove that the
    // fields were filled.
    configLoaded = true;
    GameClientVersion = internalGetClientVersion();
}

// The code is matched without regard to case, and one that is not listed gives English.
std::string GameConfigs::GetLanguage(const std::string& languageCode, bool upperCase) {
    const std::string code = UnicodeText::ToLower(languageCode);
    std::string name;
    // Returns before the case step, so the unknown name comes back unchanged even when upper case
    // is asked for.
    if (code == "??") return LANGUAGE_UNKNOWN;
    if (code == "es")
        name = LANGUAGE_SPANISH;
    else if (code == "eu")
        name = LANGUAGE_EUROPEAN;
    else if (code == "fr")
        name = LANGUAGE_FRENCH;
    else if (code == "de")
        name = LANGUAGE_GERMAN;
    else if (code == "jp")
        name = LANGUAGE_JAPANESE_EN;
    else
        name = LANGUAGE_ENGLISH;
    return upperCase ? UnicodeText::ToUpper(name) : name;
}

// The screen's diagonal in inches: 1600 by 1200 pixels is 2000 along the diagonal, which at 400
// dpi gives 5.
float GameConfigs::GetScreenSize() {
    float dpi = engine::Screen::dpi();
    // A reported density of 0 would divide by zero; 96 stands in for it, and the same screen then
    // gives about 20.8.
    if (dpi == 0) dpi = 96;
    const float w = static_cast<float>(engine::Screen::width()),
                h = static_cast<float>(engine::Screen::height());
    return std::sqrt(w * w + h * h) / dpi;
}

// Meant for values from zero up: 7 gives "07" and 12 gives "12".
std::string GameConfigs::Fill2Digits(int value) {
    return value > 9 ? std::to_string(value) : "0" + std::to_string(value);
}

// Counts the keys that contain the keyword anywhere, with case respected. In this title's own text
// "hiscore" gives 3. Values are not searched.
int GameConfigs::FindKeyOccurence(const std::string& keyword, const ConfigObject& config) {
    int n = 0;
    for (const auto& [key, value] : config)
        if (key.find(keyword) != std::string::npos) ++n;
    return n;
}

// Puts the in-memory fields back to fixed starting values. Stored preferences stay, so consent,
// ROM language and first launch carry over unless they are cleared separately. A field added to
// the load needs a line here too, or it leaks from one test to the next.
void GameConfigs::ResetForTesting() {
    configLoaded = false;
    gameKey.clear();
    gameAlias.clear();
    gameName.clear();
    cifVersion = 3;
    isDecimal = isShort = false;
    hiScoreAddress = {0};
    useDynamicStartButton = false;
    gameModeAddress = -1;
    actionModeList.clear();
    romNames.clear();
    romLanguages.clear();
    romAlias.clear();
    // A placeholder path until ChooseRomLanguage replaces it during a load.
    selectedRomName = "ROMs/R_{0}";
    for (auto* s :
         {&iOS_AppId, &android_AppId, &iOS_leaderboardName, &KestrelAds_GameID_iOS,
          &KestrelAds_GameID_Android, &KestrelAds_Banner_PlacementID, &KestrelAds_GameID_iOS_COPPA,
          &KestrelAds_GameID_Android_COPPA, &KestrelAds_Banner_PlacementID_COPPA, &xpromo_router,
          &facebookAppID, &facebookAppLinkURL, &facebookAppImageURL, &GameCode})
        s->clear();
    Port = 0;
    GameClientVersion = 0;
    rewindDuration = 15;
    localNotificationData.clear();
    removeEmoji = true;
    nativeRender = 1;
    scaleFactor = 0;
    isLoadedLogo = false;
    idDefaultType = "legal";
    idDefaultAge = 13;
    eCountryType = TYPE_COUNTRY_INDEX::coppa;
    userAgeGateUnderage = userAgeGateOverAge = 0;
    // Emptying the cache makes the next CountryCode call ask the detector again.
    countryCode.clear();
}
