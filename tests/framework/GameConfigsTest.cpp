/*
 * Checks how the game's configuration is put together at load. The embedded JSON text gives names,
 * ROM choices, reminders and network values, while keys and ids come from a separate settings
 * file, looked for through the environment, then in the data directory, then in a packaged
 * default. Loading also depends on the device language, the application version and a saved ROM
 * language, so tests set these before they load. Configuration, settings and localisation are
 * static state, which the fixture resets before and after each test. Other tests cover saved
 * properties, consent and what reaches the log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "framework/AgeGatePolicy.h"
#include "framework/AppSettings.h"
#include "framework/GameConfigs.h"
#include "framework/MyLocalizationManager.h"
#include "platform/sdk/CountryDetectorAndroid.h"
#include "tests/support/WorldFixture.h"

using engine::SystemLanguage;
using json = nlohmann::ordered_json;

namespace {

// Secret values are compared without ever being printed: only the expression shows on failure.
#define EXPECT_SECRET_EQ(a, b) EXPECT_TRUE((a) == (b)) << "value differs (not shown)"

// The values differ from one another, so a key read into the wrong member shows up as a failure.
// The last key is not a known setting and has to be ignored.
const char* kSettings = R"({
  "gameKey": "00000000-1111-2222-3333-444444444444",
  "iOS_AppId": "111", "android_AppID": "222",
  "KestrelAds_GameID_iOS": "301", "KestrelAds_GameID_Android": "302", "KestrelAds_Banner_PlacementID": "ban",
  "KestrelAds_GameID_iOS_COPPA": "401", "KestrelAds_GameID_Android_COPPA": "402",
  "KestrelAds_Banner_PlacementID_COPPA": "bankids",
  "iOS_LeaderboardName": "lb", "FacebookAppID": "999",
  "FacebookAppLinkURL": "https://fb.example/link", "FacebookAppImageURL": "https://fb.example/img.png",
  "unrelated": "ignored"
})";

class GameConfigsTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameConfigs::ResetForTesting();
        MyLocalizationManager::ResetForTesting();
        ::unsetenv(AppSettings::kEnvVar);
        // The settings are cached, so removing the variable takes effect only after a reload.
        // Without both steps a variable from the developer's shell would change the results.
        AppSettings::Reload();
    }
    void TearDown() override {
        ::unsetenv(AppSettings::kEnvVar);
        // Reloaded while the variable is already gone, so a file named by this test does not stay
        // cached for the next one.
        AppSettings::Reload();
        GameConfigs::ResetForTesting();
        MyLocalizationManager::ResetForTesting();
        WorldTest::TearDown();
    }
    // A settings file named by the environment, as a deployment would give it.
    void UseSettingsFile(const std::string& text) {
        auto path = data_->path() / "deploy-settings.json";
        ASSERT_TRUE(engine::Files::WriteAtomic(path, text));
        ::setenv(AppSettings::kEnvVar, path.c_str(), 1);
        // Makes the new file count at once. If the write above fails, the helper returns early and
        // the caller still goes on with the earlier settings.
        AppSettings::Reload();
    }
    // Gives a fresh copy that a test can alter key by key and hand back as text through
    // LoadConfigFrom.
    static json Embedded() { return json::parse(ConfigString::value); }
};

TEST_F(GameConfigsTest, EmbeddedConfigurationFillsEveryMember) {
    UseSettingsFile(kSettings);
    engine::Application::SetVersion("1.0.10");
    GameConfigs::LoadConfig();

    EXPECT_TRUE(GameConfigs::configLoaded);
    EXPECT_SECRET_EQ(GameConfigs::gameKey, std::string("00000000-1111-2222-3333-444444444444"));
    EXPECT_EQ(GameConfigs::gameAlias, "Dravik");
    EXPECT_EQ(GameConfigs::gameName, "Dravik Classics");
    EXPECT_EQ(GameConfigs::cifVersion, 3);
    EXPECT_TRUE(GameConfigs::isDecimal);
    EXPECT_FALSE(GameConfigs::isShort);
    EXPECT_EQ(GameConfigs::hiScoreAddress, std::vector<uint32_t>{0});
    EXPECT_EQ(GameConfigs::romLanguages, (std::vector<std::string>{"EN", "EN", "EN"}));
    EXPECT_EQ(GameConfigs::romNames,
              (std::vector<std::string>{"DRVK_W.68K", "DRVK2_W.68K", "DRVK3_J.68K"}));
    EXPECT_EQ(GameConfigs::numberRomInBundle(), 3);
    EXPECT_EQ(GameConfigs::romAlias,
              (std::vector<std::string>{"Dravik", "Dravik II", "Dravik III"}));
    // The language code EN fills the placeholder of the initial "ROMs/R_{0}". The ROM is chosen by
    // language, not by the file names listed above.
    EXPECT_EQ(GameConfigs::selectedRomName, "ROMs/R_EN");
    EXPECT_SECRET_EQ(GameConfigs::iOS_AppId, std::string("111"));
    EXPECT_SECRET_EQ(GameConfigs::android_AppId, std::string("222"));
    EXPECT_SECRET_EQ(GameConfigs::KestrelAds_GameID_iOS, std::string("301"));
    EXPECT_SECRET_EQ(GameConfigs::KestrelAds_GameID_Android, std::string("302"));
    EXPECT_SECRET_EQ(GameConfigs::KestrelAds_Banner_PlacementID, std::string("ban"));
    EXPECT_SECRET_EQ(GameConfigs::KestrelAds_GameID_iOS_COPPA, std::string("401"));
    EXPECT_SECRET_EQ(GameConfigs::KestrelAds_GameID_Android_COPPA, std::string("402"));
    EXPECT_SECRET_EQ(GameConfigs::KestrelAds_Banner_PlacementID_COPPA, std::string("bankids"));
    EXPECT_SECRET_EQ(GameConfigs::iOS_leaderboardName, std::string("lb"));
    EXPECT_SECRET_EQ(GameConfigs::facebookAppID, std::string("999"));
    EXPECT_SECRET_EQ(GameConfigs::facebookAppLinkURL, std::string("https://fb.example/link"));
    EXPECT_SECRET_EQ(GameConfigs::facebookAppImageURL, std::string("https://fb.example/img.png"));
    EXPECT_EQ(GameConfigs::xpromo_router, "dravik_router");
    EXPECT_TRUE(GameConfigs::useDynamicStartButton);
    EXPECT_EQ(GameConfigs::gameModeAddress, 0);
    EXPECT_EQ(GameConfigs::actionModeList, std::vector<int>{0});
    EXPECT_EQ(GameConfigs::GameCode, "DV");
    EXPECT_EQ(GameConfigs::Port, 7779u);
    // The version with its dots taken out: "1.0.10" becomes 1010.
    EXPECT_EQ(GameConfigs::GameClientVersion, 1010);
    EXPECT_EQ(GameConfigs::rewindDuration, 15);

    // The seven reminders: 1 hour, then 2, 3, 6, 13, 29 and 44 days, texts from the string table.
    const int64_t delays[] = {3600, 172800, 259200, 518400, 1123200, 2505600, 3801600};
    // Hour and minute are the time of day of each reminder. The first, one hour ahead, has 0 for
    // both.
    const int hours[] = {0, 17, 17, 17, 17, 17, 17}, minutes[] = {0, 16, 48, 39, 19, 25, 44};
    ASSERT_EQ(GameConfigs::localNotificationData.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const auto& n = GameConfigs::localNotificationData[i];
        // A slot is empty when its reminder could not be read, so this has to stop the test before
        // n is dereferenced.
        ASSERT_TRUE(n) << i;
        EXPECT_EQ(n->delay, delays[i]) << i;
        EXPECT_EQ(n->hour, hours[i]) << i;
        EXPECT_EQ(n->minute, minutes[i]) << i;
        EXPECT_EQ(n->second, 0) << i;
        EXPECT_EQ(n->title, engine::Application::productName());
        EXPECT_FALSE(n->content.empty());
        // A text equal to its own key would mean that the string table had no entry for it.
        EXPECT_NE(n->content, "_LOCAL_NOTIFICATION_" + std::to_string(i + 1));
        EXPECT_NE(n->Log().find("\n - TITLE  : " + n->title), std::string::npos);
        EXPECT_NE(n->Log().find("\n - HOUR   : "), std::string::npos);
    }
    // The first reminder's emoji is stripped, the rest of its text kept.
    std::string first = MyLocalizationManager::LoadKey("_LOCAL_NOTIFICATION_1");
    // This has to hold first: without the emoji, substr would take the whole text and the next
    // check would pass without testing the removal.
    ASSERT_NE(first.find("🎮"), std::string::npos);
    // Nothing follows the emoji in this text, so the part before it is all that may remain.
    EXPECT_EQ(GameConfigs::localNotificationData[0]->content, first.substr(0, first.find("🎮")));
}

TEST_F(GameConfigsTest, RemindersInTheLanguageCurrentAtLoad) {
    // Set before loading, because the reminder texts are looked up once at load and then kept as
    // plain strings.
    engine::Application::SetSystemLanguage(SystemLanguage::German);
    GameConfigs::LoadConfig();
    ASSERT_TRUE(GameConfigs::localNotificationData[6]);
    EXPECT_EQ(GameConfigs::localNotificationData[6]->content,
              "Lange nicht gesehen! Dravik vermisst dich.");
}

TEST_F(GameConfigsTest, NullOrMalformedReminderLeavesItsSlotEmptyAndUnitsOtherThanHoursAreDays) {
    auto config = Embedded();
    config["local_notification_2"] = nullptr;
    // A reminder reads as count, unit and time of day. Only "h" means hours, so "w" counts as
    // days: 2 * 86400 = 172800 seconds, not two weeks.
    config["local_notification_3"] = "2-w-10:00:00";
    // The time needs hours, minutes and seconds; with two parts the whole reminder is dropped.
    config["local_notification_4"] = "3-d-10:00";
    config["local_notification_5"] = "x-h-01:02:03";
    // A missing key has the same effect as null: its slot stays empty and the later reminders do
    // not move up.
    config.erase("local_notification_6");
    GameConfigs::LoadConfigFrom(config.dump());
    const auto& n = GameConfigs::localNotificationData;
    ASSERT_EQ(n.size(), 7u);
    EXPECT_TRUE(n[0]);
    EXPECT_FALSE(n[1]);
    // Slots count from 0, so this one belongs to local_notification_3.
    ASSERT_TRUE(n[2]);
    EXPECT_EQ(n[2]->delay, 172800);
    EXPECT_EQ(n[2]->hour, 10);
    EXPECT_FALSE(n[3]);
    EXPECT_FALSE(n[4]);
    EXPECT_FALSE(n[5]);
    ASSERT_TRUE(n[6]);
    EXPECT_EQ(n[6]->delay, 44 * 86400);
    EXPECT_EQ(GameConfigs::GameCode, "DV");  // loading went on after the reminders
}

TEST_F(GameConfigsTest, ReplaceEmojiDropsHighCodeUnitsAndBothHalvesOfAPair) {
    GameConfigs::localNotificationData.assign(2, std::nullopt);
    LocalNotificationData n;
    // The limit applies to UTF-16 units. The emoji is the pair D83D DE00, and both halves lie
    // above C350, so no half character is left behind. The spaces on either side stay, which gives
    // two in a row.
    n.content = "Héllo 😀 wörld 가한!";  // U+AC00 stays, U+D55C (>= U+C350) goes
    GameConfigs::localNotificationData[0] = n;
    GameConfigs::ReplaceEmoji();
    EXPECT_EQ(GameConfigs::localNotificationData[0]->content, "Héllo  wörld 가!");
    // An empty slot is passed over and stays empty.
    EXPECT_FALSE(GameConfigs::localNotificationData[1]);

    // With the switch off, the same call has to leave the text alone.
    GameConfigs::removeEmoji = false;
    GameConfigs::localNotificationData[0]->content = "a😀";
    GameConfigs::ReplaceEmoji();
    EXPECT_EQ(GameConfigs::localNotificationData[0]->content, "a😀");
}

TEST_F(GameConfigsTest, TextThatIsNoObjectLeavesInitialValuesButMarksLoaded) {
    engine::Application::SetVersion("1.2.3");
    GameConfigs::LoadConfigFrom("[1,2,3]");
    EXPECT_TRUE(GameConfigs::configLoaded);
    // The client version comes from the application, not from the text, so it is set even when the
    // text cannot be used.
    EXPECT_EQ(GameConfigs::GameClientVersion, 123);
    // The placeholder is still there because no ROM language was chosen.
    EXPECT_EQ(GameConfigs::selectedRomName, "ROMs/R_{0}");
    EXPECT_EQ(GameConfigs::gameModeAddress, -1);
    EXPECT_EQ(GameConfigs::Port, 0u);
    EXPECT_TRUE(GameConfigs::localNotificationData.empty());
}

TEST_F(GameConfigsTest, StartButtonFailuresAreAbsorbedAndPortsParsedSafely) {
    auto config = Embedded();
    // Not a number, so reading the start-button values stops here: the list below stays empty even
    // though it could be read, while the members after it are still loaded.
    config["dynamicStartButton"] = "yes";
    config["actionModeList"] = "1;;2";
    config["Port"] = "";
    GameConfigs::LoadConfigFrom(config.dump());
    EXPECT_FALSE(GameConfigs::useDynamicStartButton);
    EXPECT_TRUE(GameConfigs::actionModeList.empty());
    EXPECT_EQ(GameConfigs::Port, 0u);
    EXPECT_EQ(GameConfigs::GameCode, "DV");

    // Needed because a failed value leaves its member as it was, and results of the first load
    // could pass for those of the second.
    GameConfigs::ResetForTesting();
    config["dynamicStartButton"] = "0";
    config["gameModeAddress"] = "12";
    config["Port"] = "70000";
    GameConfigs::LoadConfigFrom(config.dump());
    EXPECT_FALSE(GameConfigs::useDynamicStartButton);
    EXPECT_EQ(GameConfigs::gameModeAddress, 12);
    // The empty piece between the two semicolons in "1;;2" is skipped and does not become a 0.
    EXPECT_EQ(GameConfigs::actionModeList, (std::vector<int>{1, 2}));
    // The value is not limited to 16 bits: 70000 is above 65535 and is kept.
    EXPECT_EQ(GameConfigs::Port, 70000u);

    // Text, a negative number and 2^32, which is one more than 32 bits can hold, all give 0.
    for (const char* bad : {"abc", "-1", "4294967296"}) {
        GameConfigs::ResetForTesting();
        config["Port"] = bad;
        GameConfigs::LoadConfigFrom(config.dump());
        EXPECT_EQ(GameConfigs::Port, 0u) << bad;
    }
    // Without the start-button key the three members keep their initial values.
    GameConfigs::ResetForTesting();
    config.erase("dynamicStartButton");
    GameConfigs::LoadConfigFrom(config.dump());
    // The altered config still says "12" for this member, but without the start-button key it is
    // not read.
    EXPECT_EQ(GameConfigs::gameModeAddress, -1);
}

TEST_F(GameConfigsTest, AbsentKeysGiveEmptyTexts) {
    ConfigObject config{{"a", "1"}, {"n", std::nullopt}};
    EXPECT_EQ(GameConfigs::GetValue("a", config), "1");
    // A null value and an absent key look the same to the caller, as both give an empty text.
    EXPECT_EQ(GameConfigs::GetValue("n", config), "");
    EXPECT_EQ(GameConfigs::GetValue("missing", config), "");
    auto parsed = GameConfigs::Parse(R"({"x_a":"1","x_b":2,"y":null})");
    ASSERT_TRUE(parsed);
    // A JSON number is turned into its text at parsing, so values are read as strings whatever
    // their type was.
    EXPECT_EQ(GameConfigs::GetValue("x_b", *parsed), "2");
    EXPECT_EQ(GameConfigs::FindKeyOccurence("x_", *parsed), 2);
    EXPECT_FALSE(GameConfigs::Parse("nope"));
}

// The device language, the two lists of the configuration and a code saved earlier go in; the
// chosen ROM and the code saved afterwards come out.
struct RomCase {
    const char* name;
    SystemLanguage device;
    const char* languages;
    const char* romNames;
    std::optional<std::string> stored;
    const char* expectedRom;
    std::optional<std::string> expectedStored;  // none: nothing stored
};

TEST_F(GameConfigsTest, RomLanguageChoice) {
    // A saved code wins over the device language. Otherwise the device's language is taken and
    // saved if a ROM has it, and EN is used unsaved if none has. With a single language, or lists
    // of different length, the listed languages are not used: "FR" alone still gives EN, and a
    // saved DE stays although it is not listed.
    const RomCase cases[] = {
        {"french device, english roms", SystemLanguage::French, "EN,EN,EN", "a,b,c", std::nullopt,
         "ROMs/R_EN", std::nullopt},
        {"english device stores EN", SystemLanguage::English, "EN,EN,EN", "a,b,c", std::nullopt,
         "ROMs/R_EN", "EN"},
        {"french device, french rom", SystemLanguage::French, "EN,FR,DE", "a,b,c", std::nullopt,
         "ROMs/R_FR", "FR"},
        {"stored code wins", SystemLanguage::French, "EN,FR,JP", "a,b,c", "JP", "ROMs/R_JP", "JP"},
        {"single language", SystemLanguage::French, "FR", "a", std::nullopt, "ROMs/R_EN",
         std::nullopt},
        {"lengths differ", SystemLanguage::French, "FR,EN", "a,b,c", "DE", "ROMs/R_DE", "DE"},
    };
    for (const auto& c : cases) {
        GameConfigs::ResetForTesting();
        MyLocalizationManager::ResetForTesting();
        // The preferences go before the case's own code is saved, or a code stored by the previous
        // case would win here.
        engine::Prefs::DeleteAll();
        if (c.stored) GameConfigs::SetROMLanguageCode(*c.stored);
        engine::Application::SetSystemLanguage(c.device);
        auto config = Embedded();
        config["selectedRomLanguages"] = c.languages;
        config["selectedRomName"] = c.romNames;
        GameConfigs::LoadConfigFrom(config.dump());
        EXPECT_EQ(GameConfigs::selectedRomName, c.expectedRom) << c.name;
        // The key itself is checked in the other branch, because reading an absent code gives EN
        // and would hide that nothing was saved.
        if (c.expectedStored)
            EXPECT_EQ(engine::Prefs::GetString(GameConfigs::KEY_ROM_LANGUAGE_CODE, "?"),
                      *c.expectedStored)
                << c.name;
        else
            EXPECT_FALSE(engine::Prefs::HasKey(GameConfigs::KEY_ROM_LANGUAGE_CODE)) << c.name;
    }
}

// The code is matched in either case, and the flag asks for capitals, including accented letters.
// Codes without an entry, such as "pt" and "ja", give English; Japanese is listed under "jp". The
// trailing spaces in two of the names belong to the expected text.
TEST_F(GameConfigsTest, LanguageDisplayNames) {
    EXPECT_EQ(GameConfigs::GetLanguage("FR"), "Français");
    EXPECT_EQ(GameConfigs::GetLanguage("fr", true), "FRANÇAIS");
    EXPECT_EQ(GameConfigs::GetLanguage("pt", true), "ENGLISH");
    EXPECT_EQ(GameConfigs::GetLanguage("??", true), "????");
    EXPECT_EQ(GameConfigs::GetLanguage("jp"), "Japanese");
    EXPECT_EQ(GameConfigs::GetLanguage("ja"), "English");
    EXPECT_EQ(GameConfigs::GetLanguage("es", true), "ESPAÑOL ");
    EXPECT_EQ(GameConfigs::GetLanguage("DE"), "Deutsch ");
    EXPECT_EQ(GameConfigs::GetLanguage("eu"), "European");
}

TEST_F(GameConfigsTest, ClientVersionNumber) {
    // The dots are dropped and the rest has to be a whole number that fits an int. The suffix
    // "-beta", the empty text and the ten digits 9999999999 therefore all give 0.
    const std::pair<const char*, int> cases[] = {
        {"1.2.3", 123}, {"1.0.10", 1010}, {"1.0.0-beta", 0}, {"", 0}, {"99.99.99.99.99", 0}};
    for (auto [version, number] : cases) {
        engine::Application::SetVersion(version);
        EXPECT_EQ(GameConfigs::internalGetClientVersion(), number) << version;
    }
}

TEST_F(GameConfigsTest, PersistentPropertiesAndSmallHelpers) {
    EXPECT_EQ(GameConfigs::indexGame(), 0);
    GameConfigs::SetIndexGame(2);
    EXPECT_EQ(engine::Prefs::GetInt("indexGame"), 2);
    EXPECT_EQ(GameConfigs::ROMLanguageCode(), "EN");

    EXPECT_TRUE(GameConfigs::FirstLaunch());
    GameConfigs::SetFirstLaunch(true);  // same as what reads: nothing written
    EXPECT_FALSE(engine::Prefs::HasKey(GameConfigs::KEY_FIRST_LAUNCH));
    GameConfigs::SetFirstLaunch(false);
    EXPECT_FALSE(GameConfigs::FirstLaunch());
    // Read from the file itself, which shows that the setter saves at once and does not leave the
    // value in memory only.
    auto onDisk = engine::Files::ReadText(engine::Prefs::path()).value_or("");
    // The key is spelled out here because installed games already hold data under the stored name,
    // so a changed constant has to fail.
    EXPECT_NE(onDisk.find("CVN_KEY_FIRST_LAUNCH"), std::string::npos);

    EXPECT_EQ(GameConfigs::Fill2Digits(7), "07");
    EXPECT_EQ(GameConfigs::Fill2Digits(0), "00");
    EXPECT_EQ(GameConfigs::Fill2Digits(12), "12");
    engine::Screen::SetSize(1920, 1080);
    engine::Screen::SetDpi(0);
    // A dpi of 0 counts as 96: the diagonal of 1920 by 1080 is about 2202.9 pixels, and divided by
    // 96 that is 22.95 inches.
    EXPECT_NEAR(GameConfigs::GetScreenSize(), 22.95f, 0.01f);
    EXPECT_TRUE(GameConfigs::IsTablet());
    EXPECT_EQ(GameConfigs::SETTING_PATH(), engine::Files::DataPath().string() + "/Settings");
    EXPECT_EQ(GameConfigs::DOWNLOAD_PATH(), engine::Files::DataPath().string() + "/Downloads");

    // Nothing is saved yet, so both limits read their default of 13. They follow the saved values
    // as soon as those change.
    EXPECT_EQ(AgeGatePolicy::RESTRICTED_AGE_OVERAGE(), 13);
    EXPECT_EQ(AgeGatePolicy::RESTRICTED_AGE_UNDERAGE(), 13);
    GameConfigs::SetSavedLimitOverAge(16);
    GameConfigs::SetSavedLimitUnderAge(12);
    EXPECT_EQ(AgeGatePolicy::RESTRICTED_AGE_OVERAGE(), 16);
    EXPECT_EQ(AgeGatePolicy::RESTRICTED_AGE_UNDERAGE(), 12);
    EXPECT_EQ(static_cast<int>(GameConfigs::TYPE_AGE::overage), 2);
}

// ---- the consent part

TEST_F(GameConfigsTest, ConsentAccessorsKeepTheirKeysDefaultsAndInversions) {
    // Nothing stored: no consent, generic ads, anonymous tracking, nothing changed.
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
    // Data may be collected only once consent is given, so this follows the flag above.
    EXPECT_FALSE(GameConfigs::CanCollectData());
    EXPECT_TRUE(GameConfigs::IsAdTypeGeneric());
    EXPECT_TRUE(GameConfigs::IsAnonymousTracking());
    EXPECT_FALSE(GameConfigs::ConsentUpdated());
    EXPECT_EQ(GameConfigs::SavedCountryType(), GameConfigs::TYPE_COUNTRY_INDEX::coppa);
    EXPECT_EQ(GameConfigs::SavedCountryCode(), "");

    // Function pointers let one loop run the same checks on every getter and setter pair. The keys
    // are written out so that a renamed constant is noticed.
    struct Flag {
        const char* key;
        bool (*get)();
        void (*set)(bool);
        bool inverted;
    };
    const Flag flags[] = {
        {"KEY_CONSENT_ACCEPTED", &GameConfigs::ConsentAccepted, &GameConfigs::SetConsentAccepted,
         false},
        {"KEY_AD_TYPE_SELECTION", &GameConfigs::IsAdTypeGeneric, &GameConfigs::SetIsAdTypeGeneric,
         true},
        {"KEY_TRACKING_ANONYMOUS", &GameConfigs::IsAnonymousTracking,
         &GameConfigs::SetIsAnonymousTracking, true},
        {"KEY_CONSENT_UPDATED", &GameConfigs::ConsentUpdated, &GameConfigs::SetConsentUpdated,
         false},
    };
    for (const Flag& f : flags) {
        for (bool value : {true, false}) {
            f.set(value);
            // The stored number is 1 when value and inversion differ. Turning generic ads on is
            // true and inverted, so it stores 0; turning them off stores 1.
            EXPECT_EQ(engine::Prefs::GetInt(f.key, -1), (value != f.inverted) ? 1 : 0) << f.key;
            EXPECT_EQ(f.get(), value) << f.key;
        }
        // A plain flag is true only at 1 and an inverted one only at 0, so 2 reads as false for
        // both kinds.
        engine::Prefs::SetInt(f.key, 2);  // neither 0 nor 1: true only at the exact value
        EXPECT_FALSE(f.get()) << f.key;
    }
}

TEST_F(GameConfigsTest, GivingConsentSnapshotsTheRegimeCountryAndLimitsOfTheRun) {
    // The run's values are set by hand, so the snapshot is tested without a regulation table.
    GameConfigs::eCountryType = GameConfigs::TYPE_COUNTRY_INDEX::ccpa;
    GameConfigs::userAgeGateUnderage = 13;
    GameConfigs::userAgeGateOverAge = 16;
    GameConfigs::countryCode = "us";
    GameConfigs::SetConsentAccepted(false);  // withdrawing takes no snapshot
    // Still the default of 13; a snapshot would have saved the run's 16.
    EXPECT_EQ(GameConfigs::SavedLimitOverAge(), 13);
    GameConfigs::SetConsentAccepted(true);
    EXPECT_TRUE(GameConfigs::CanCollectData());
    EXPECT_EQ(GameConfigs::SavedCountryType(), GameConfigs::TYPE_COUNTRY_INDEX::ccpa);
    EXPECT_EQ(GameConfigs::SavedCountryCode(), "us");
    EXPECT_EQ(GameConfigs::SavedLimitOverAge(), 16);
    EXPECT_EQ(GameConfigs::SavedLimitUnderAge(), 13);

    // The country code: the platform's, in lower case, kept once there is one.
    GameConfigs::countryCode.clear();
    // The cache was cleared just above, so the next read goes to the plug-in, whose answer is put
    // in lower case.
    CountryDetectorAndroid::SetDeviceCountryPlugin([] { return std::string("FR"); });
    EXPECT_EQ(GameConfigs::CountryCode(), "fr");
    // The new answer must not show, because the code found first is kept for the rest of the run.
    CountryDetectorAndroid::SetDeviceCountryPlugin([] { return std::string("DE"); });
    EXPECT_EQ(GameConfigs::CountryCode(), "fr");
    // The plug-in is set through a static call and the fixture does not remove it, so the test
    // does so itself.
    CountryDetectorAndroid::SetDeviceCountryPlugin(nullptr);
}

// ---- where the keys and ids come from

TEST_F(GameConfigsTest, KeysAreNotInTheCompiledConfiguration) {
    auto config = Embedded();
    // The embedded text ends up inside the program, so none of the settings keys may occur in it.
    for (const auto& key : AppSettings::Keys()) EXPECT_FALSE(config.contains(key)) << key;
}

TEST_F(GameConfigsTest, SettingsComeFromTheEnvironmentThenTheDataDirectoryThenThePackagedDefault) {
    // Packaged default beside the program: a game key of UUID form.
    auto fromDefault = AppSettings::Get("gameKey");
    ASSERT_TRUE(fromDefault);
    EXPECT_TRUE(std::regex_match(
        *fromDefault, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << "the packaged game key has no UUID form (value not shown)";
    EXPECT_NE(AppSettings::SourcePath().find(AppSettings::kDefaultFile), std::string::npos);

    ASSERT_TRUE(engine::Files::WriteAtomic(engine::Files::Data(AppSettings::kDataFile),
                                           R"({"gameKey":"from-data"})"));
    AppSettings::Reload();
    EXPECT_SECRET_EQ(AppSettings::Get("gameKey"), std::optional<std::string>("from-data"));
    // The files are not merged: one file is chosen, and a key it does not have reads as absent.
    EXPECT_FALSE(AppSettings::Get("android_AppID"));  // that file does not give it

    UseSettingsFile(kSettings);
    EXPECT_SECRET_EQ(AppSettings::Get("gameKey"),
                     std::optional<std::string>("00000000-1111-2222-3333-444444444444"));
    // Get answers only for known settings, even though the file does contain this key.
    EXPECT_FALSE(AppSettings::Get("unrelated"));

    // A named file that is no settings object falls back to the next one.
    UseSettingsFile("[\"not an object\"]");
    // The data file written earlier is still there and is next in the order after the environment.
    EXPECT_SECRET_EQ(AppSettings::Get("gameKey"), std::optional<std::string>("from-data"));
    ::setenv(AppSettings::kEnvVar, (data_->path() / "absent.json").c_str(), 1);
    // The variable now names a file that does not exist, which has to fall back in the same way as
    // an unusable one.
    AppSettings::Reload();
    EXPECT_SECRET_EQ(AppSettings::Get("gameKey"), std::optional<std::string>("from-data"));
}

TEST_F(GameConfigsTest, NoKeyValueReachesTheLog) {
    vh::test::LogCapture log;
    // The lowest level is turned on so that detailed messages are captured as well; the level is
    // global and is put back after loading.
    engine::Log::SetLevel(engine::Log::Level::Debug);
    UseSettingsFile(R"({"gameKey":"secret-game-key-value","android_AppID":12345})");
    GameConfigs::LoadConfig();
    engine::Log::SetLevel(engine::Log::Level::Warning);
    // Shows that the key really was loaded. Otherwise its absence from the log would prove
    // nothing.
    EXPECT_SECRET_EQ(GameConfigs::gameKey, std::string("secret-game-key-value"));
    EXPECT_FALSE(log.Contains("secret-game-key-value"));
    // The rejected value must not appear either, for instance in a message about its wrong type.
    EXPECT_FALSE(log.Contains("12345"));
    // A value that is not a text is ignored; the key reads as missing.
    EXPECT_EQ(GameConfigs::android_AppId, "");
}

}  // namespace
