#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/MyTime.h"

// The embedded per-title configuration: one flat JSON object of texts, compiled into the
// program. The backend game key and the outside services' keys and ids are not in it: they
// come from the settings file (framework/AppSettings.h) under the same key names.
class ConfigString {
public:
    static const std::string value;
};

// One come-back reminder of the schedule.
struct LocalNotificationData {
    std::string title;
    std::string content;
    int64_t delay = 0;  // seconds from scheduling to the reminder
    int32_t hour = 0, minute = 0, second = 0;
    DateTime scheduledTime;  // local time when the entry was made
    std::string Log() const;
};

// A reminder with a calendar date; nothing creates one in this title.
struct ScheduledNotificationData {
    std::string title;
    std::string content;
    int64_t delay = 0;
    int32_t date = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    DateTime scheduledTime;
};

// A parsed configuration object: each member's text; none for a JSON null.
using ConfigObject = std::map<std::string, std::optional<std::string>>;

// The process-wide store of the settings that make this title: its titles (ROMs) with their
// names and languages, game code, backend key, local-network port, reminder schedule and
// service ids, loaded once by LoadConfig; plus shared run-time values and preference keys.
class GameConfigs {
public:
    GameConfigs() = delete;

    // ---- consent and region part: typed accessors over the preference store, read or
    // written at every call; booleans are stored as 1 or 0.
    enum class TYPE_AGE : int32_t { underage = 0, midage = 1, overage = 2 };
    enum class TYPE_COUNTRY_INDEX : int32_t { gdpr = 0, coppa = 1, ccpa = 2 };
    enum class CONSENT_FLOW_VERSION : int32_t { OLD = 0, NEW = 1, NEW_ATT = 2, COUNT = 3 };
    static constexpr const char* KEY_CONSENT_ACCEPTED = "KEY_CONSENT_ACCEPTED";
    static constexpr const char* KEY_AD_TYPE_SELECTION = "KEY_AD_TYPE_SELECTION";
    static constexpr const char* KEY_TRACKING_ANONYMOUS = "KEY_TRACKING_ANONYMOUS";
    static constexpr const char* KEY_CONSENT_UPDATED = "KEY_CONSENT_UPDATED";
    static constexpr const char* KEY_SAVED_COUNTRY_CODE = "KEY_SAVED_COUNTRY_CODE";
    static constexpr const char* KEY_SAVED_COUNTRY_TYPE = "KEY_SAVED_COUNTRY_TYPE";
    static constexpr const char* KEY_SAVED_LIMIT_OVER_AGE = "KEY_SAVED_LIMIT_OVER_AGE";
    static constexpr const char* KEY_SAVED_LIMIT_UNDER_AGE = "KEY_SAVED_LIMIT_UNDER_AGE";

    // Privacy consent given: true only when the stored value is exactly 1. Giving it first
    // takes the snapshot of this run's regime, country code and limits into the saved keys.
    static bool ConsentAccepted();
    static void SetConsentAccepted(bool value);
    // Stored inverted: 0 = generic (non-personalised) ads, 1 = interest-based ads.
    static bool IsAdTypeGeneric();
    static void SetIsAdTypeGeneric(bool value);
    // Stored inverted: 0 = anonymous tracking, 1 = tracking with personal data.
    static bool IsAnonymousTracking();
    static void SetIsAnonymousTracking(bool value);
    // The ad or tracking choice was changed in the settings; true only when exactly 1.
    static bool ConsentUpdated();
    static void SetConsentUpdated(bool value);
    // Analytics and push messaging may collect data: the consent.
    static bool CanCollectData() { return ConsentAccepted(); }

    // The snapshot taken when consent is given. Each setter logs the old and the new value.
    static std::string SavedCountryCode();  // default ""
    static void SetSavedCountryCode(const std::string& value);
    static TYPE_COUNTRY_INDEX SavedCountryType();  // default coppa
    static void SetSavedCountryType(TYPE_COUNTRY_INDEX value);
    static int SavedLimitOverAge();  // default 13
    static void SetSavedLimitOverAge(int value);
    static int SavedLimitUnderAge();  // default 13
    static void SetSavedLimitUnderAge(int value);

    // The device country code in lower case, asked of the platform until it gives one, then
    // kept for the run.
    static std::string CountryCode();

    // Values of the current run (the applied country regulation).
    static inline TYPE_COUNTRY_INDEX eCountryType = TYPE_COUNTRY_INDEX::coppa;
    static inline int32_t userAgeGateUnderage = 0;
    static inline int32_t userAgeGateOverAge = 0;
    static inline std::string countryCode;
    static inline std::string idDefaultType = "legal";
    static inline int idDefaultAge = 13;

    // ---- title part
    static inline bool configLoaded = false;
    static inline std::string gameKey;
    static inline std::string gameAlias;
    static inline std::string gameName;
    static inline int cifVersion = 3;
    static inline bool isDecimal = false;
    static inline bool isShort = false;
    static inline std::vector<uint32_t> hiScoreAddress{0};
    static inline bool useDynamicStartButton = false;
    static inline int gameModeAddress = -1;
    static inline std::vector<int> actionModeList;
    static inline std::vector<std::string> romNames;
    static inline std::vector<std::string> romLanguages;
    static inline std::vector<std::string> romAlias;
    static inline std::string selectedRomName = "ROMs/R_{0}";
    static inline std::string iOS_AppId;
    static inline std::string android_AppId;
    static inline std::string iOS_leaderboardName;
    static inline std::string KestrelAds_GameID_iOS;
    static inline std::string KestrelAds_GameID_Android;
    static inline std::string KestrelAds_Banner_PlacementID;
    static inline std::string KestrelAds_GameID_iOS_COPPA;
    static inline std::string KestrelAds_GameID_Android_COPPA;
    static inline std::string KestrelAds_Banner_PlacementID_COPPA;
    static inline std::string xpromo_router;
    static inline std::string facebookAppID;
    static inline std::string facebookAppLinkURL;
    static inline std::string facebookAppImageURL;
    static inline std::string GameCode;
    static inline uint32_t Port = 0;
    static inline int GameClientVersion = 0;
    static inline int rewindDuration = 15;
    // 7 slots after LoadConfig; a slot stays empty when its schedule entry is null or malformed.
    static inline std::vector<std::optional<LocalNotificationData>> localNotificationData;
    static inline bool removeEmoji = true;
    static inline float nativeRender = 1;
    static inline float scaleFactor = 0;
    static inline bool isLoadedLogo = false;

    // Folders of the controller files and of the downloaded legal feeds, in the data directory.
    static std::string SETTING_PATH();
    static std::string DOWNLOAD_PATH();

    // The resource name the game chooser sets for title index i: this template with i + 1.
    static constexpr const char* kChosenRomTemplate = "ROMS/R_{0}EN";

    // ---- preference keys
    static constexpr const char* KEY_FIRST_LAUNCH = "CVN_KEY_FIRST_LAUNCH";
    static constexpr const char* KEY_ROM_LANGUAGE_CODE = "KEY_ROM_LANGUAGE_CODE";
    static constexpr const char* KEY_LAST_VERSION = "KEY_LAST_VERSION";
    static constexpr const char* KEY_RATE_US_COUNT = "RateUsCount";
    static constexpr const char* KEY_EMAIL_SUBSCRIBE_COUNT = "KEY_EMAIL_COLLECTION_COUNT";
    static constexpr const char* KEY_IS_NEW_VERSION_AVAILABLE = "IS_NEW_VERSION_AVAILABLE";
    static constexpr const char* KEY_URL_NEW_VERSION = "KEY_URL_NEW_VERSION";
    static constexpr const char* KEY_EMAIL_FILLED = "email_filled";
    static constexpr const char* KEY_HIDE_SUBSCRIBE_DIALOG = "HideSubscribeDialog";
    static constexpr const char* KEY_CONTROLLER_STYLE = "KEY_CONTROLLER_STYLE";
    static constexpr const char* KEY_CONTROLLER_OPACITY = "KEY_CONTROLLER_OPACITY";
    static constexpr const char* KEY_BUTTON_LAYOUT = "KEY_BUTTON_LAYOUT";
    static constexpr const char* KEY_VIBRATION_MODE = "KEY_VIBRATION_MODE";
    static constexpr const char* KEY_FILTER_MODE = "key_classic_filter";
    static constexpr const char* KEY_ENABLE_NOTIFICATION = "KEY_ENABLE_NOTIFICATION";
    static constexpr const char* KEY_FIREBASE_TOKEN = "KEY_FIREBASE_TOKEN";
    static constexpr const char* KEY_INDEX_GAME = "indexGame";

    // ---- display names of ROM language codes
    static constexpr const char* LANGUAGE_ENGLISH = "English";
    static constexpr const char* LANGUAGE_SPANISH = "Español ";
    static constexpr const char* LANGUAGE_EUROPEAN = "European";
    static constexpr const char* LANGUAGE_FRENCH = "Français";
    static constexpr const char* LANGUAGE_GERMAN = "Deutsch ";
    static constexpr const char* LANGUAGE_JAPANESE_EN = "Japanese";
    static constexpr const char* LANGUAGE_UNKNOWN = "????";

    // ---- operations
    // Fills the store from ConfigString::value and the settings file. Callers run it once.
    static void LoadConfig();
    // The same from another configuration text (LoadConfig's body).
    static void LoadConfigFrom(const std::string& configText);
    // The key's value as text; "" (and an error report) when the key is absent or null.
    static std::string GetValue(const std::string& key, const ConfigObject& config);
    static void LoadNotificationConfigs(const ConfigObject& config);
    static void ReplaceEmoji();
    // The application's version with the dots removed, as a decimal integer; 0 when that is
    // not one (1.2.3 gives 123).
    static int internalGetClientVersion();

    static int numberRomInBundle() { return static_cast<int>(romNames.size()); }
    static int indexGame();
    static void SetIndexGame(int value);
    static std::string ROMLanguageCode();
    static void SetROMLanguageCode(const std::string& value);
    static bool FirstLaunch();
    // Writes and flushes only when the value changes.
    static void SetFirstLaunch(bool value);

    static std::string GetLanguage(const std::string& languageCode, bool upperCase = false);
    static float GetScreenSize();
    static bool IsTablet() { return GetScreenSize() >= 6.0f; }
    static std::string Fill2Digits(int value);
    static int FindKeyOccurence(const std::string& keyword, const ConfigObject& config);

    // Parses a configuration text; none when it is not a JSON object.
    static std::optional<ConfigObject> Parse(const std::string& configText);
    // Every member back to its value before LoadConfig (tests).
    static void ResetForTesting();

private:
    static void ChooseRomLanguage();
};
