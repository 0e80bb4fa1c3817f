/*
 * Drives the application's persistent manager inside the fixture scene and checks the state it
 * leaves in preferences, files and its own fields. A test first sets its inputs, through
 * preferences, a device setting or a fake plug-in, and then triggers the manager by a direct call,
 * a re-enable, a scene load or a frame step. The order matters, because the manager picks the
 * inputs up at that trigger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/GameSettings.h"
#include "frontend/ChooseGameScene.h"
#include "frontend/MainMenuScene.h"
#include "tests/framework/wired/FrameworkFixture.h"

namespace {

class GameManagerTest : public vh::test::FrameworkTest {
protected:
    // Runs the enable step again, as a re-enabled manager does.
    void Reenable() {
        gm()->SetEnabled(false);
        gm()->SetEnabled(true);
    }
    // None of these values is what a reset leaves behind, so a reset shows in each of the four.
    void SetCounters() {
        engine::Prefs::SetInt("RateUsCount", 3);
        engine::Prefs::SetInt("HasRated", 1);
        engine::Prefs::SetInt("KEY_EMAIL_COLLECTION_COUNT", 2);
        gm()->HasShowedRateUsDialog = true;
    }
    // The default of -1 keeps a missing key from passing as a counter reset to 0. A false result
    // means that at least one of the four was not reset, not that all kept their values.
    bool CountersReset() {
        return engine::Prefs::GetInt("RateUsCount", -1) == 0 &&
               engine::Prefs::GetInt("HasRated", -1) == 0 &&
               engine::Prefs::GetInt("KEY_EMAIL_COLLECTION_COUNT", -1) == 0 &&
               !gm()->HasShowedRateUsDialog;
    }
};

TEST_F(GameManagerTest, VersionChangeResetsTheCountersOncePerUpdate) {
    struct Case {
        const char* stored;  // nullptr: nothing stored yet
        const char* installed;
        bool updated;
    };
    // With nothing stored, 1.0.0 is no update but 1.0.1 is. Parts compare as numbers: 1.2.9 to
    // 1.2.10 is an update because 10 is above 9, although text order would say the opposite. A
    // downgrade is not an update.
    const Case cases[] = {
        {nullptr, "1.0.0", false},  {nullptr, "1.0.1", true},  {"1.0.5", "1.0.6", true},
        {"1.0.6", "1.0.6", false},  {"1.9.9", "2.0", true},    {"2.0", "2.0.0", false},
        {"1.2.10", "1.2.9", false}, {"1.2.9", "1.2.10", true}, {"2.0.0", "1.9.9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " -> " + c.installed);
        if (c.stored)
            engine::Prefs::SetString("KEY_LAST_VERSION", c.stored);
        else
            engine::Prefs::DeleteKey("KEY_LAST_VERSION");
        engine::Application::SetVersion(c.installed);
        SetCounters();
        Reenable();
        EXPECT_EQ(CountersReset(), c.updated);
        // An update stores the installed version. Without one, a key that was missing stays
        // missing, as on a first run of 1.0.0.
        if (c.updated)
            EXPECT_EQ(engine::Prefs::GetString("KEY_LAST_VERSION"), c.installed);
        else
            EXPECT_EQ(engine::Prefs::HasKey("KEY_LAST_VERSION"), c.stored != nullptr);
        if (c.updated) {
            EXPECT_TRUE(gm()->HasJustBeenUpdated());
            // Enabled again in the same run: nothing more changes.
            SetCounters();
            // The first pass stored the installed version, so this one compares equal versions and
            // resets nothing.
            Reenable();
            EXPECT_FALSE(CountersReset());
        }
    }
}

TEST_F(GameManagerTest, VersionNumbersJoinTheirDigits) {
    EXPECT_EQ(GameManager::GetVersionInNumber(""), 1);
    EXPECT_EQ(GameManager::GetVersionInNumber("1.0.0"), 100);
    // The digits are joined without padding, so 1.2.10 gives 1210 while the later 2.0.0 would give
    // 200. This number therefore cannot put versions in order.
    EXPECT_EQ(GameManager::GetVersionInNumber("1.2.10"), 1210);
    EXPECT_EQ(GameManager::GetVersionInNumber("1.2-beta"), 0);
    EXPECT_EQ(GameManager::GetVersionInNumber("99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(GameManager::CompareVersions("1.2-beta", "1.2"), 0);
    EXPECT_EQ(GameManager::CompareVersions("", "0"), 0);
}

TEST_F(GameManagerTest, RateUsIsOfferedByAppOpeningsAndPlacement) {
    struct Case {
        int openings;
        int shownCount;
        bool mainMenu;
        bool cloudSave;
    };
    // The main menu offers the dialog at 2 and 4 openings but not at 3, and no longer at 2 once
    // the shown count is 1. Cloud save offers it in the rows with 3 or more openings, even with a
    // count of 1.
    const Case cases[] = {
        {0, 0, false, false}, {1, 0, false, false}, {2, 0, true, false}, {3, 0, false, true},
        {4, 0, true, true},   {4, 1, false, true},  {7, 1, false, true}, {2, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.openings) + " openings, shown " +
                     std::to_string(c.shownCount));
        engine::Prefs::SetInt("AppOpen", c.openings);
        gm()->SetRateUsCount(c.shownCount);
        gm()->SetHasRated(false);
        gm()->HasShowedRateUsDialog = false;
        EXPECT_EQ(gm()->ShouldShowRateUsDialog(RateUsPlacement::MainMenu), c.mainMenu);
        EXPECT_EQ(gm()->ShouldShowRateUsDialog(RateUsPlacement::CloudSave), c.cloudSave);
    }
    // Shown once in this run, or rated: never again.
    engine::Prefs::SetInt("AppOpen", 4);
    gm()->SetRateUsCount(0);
    // At 4 openings cloud save accepts a shown count of 0 or 1, so the refusal below comes from
    // the dialog having been shown in this run.
    gm()->CreateRateUsDialog(nullptr, nullptr, nullptr);
    EXPECT_FALSE(gm()->ShouldShowRateUsDialog(RateUsPlacement::CloudSave));
    // Undoing the flag and the count restores a state in which the main menu offers the dialog (4
    // openings, count 0), which leaves the rating as the reason for the next refusal.
    gm()->HasShowedRateUsDialog = false;
    gm()->SetRateUsCount(0);
    gm()->OpenAppStore_Review("ignored");
    EXPECT_TRUE(gm()->HasRated());
    EXPECT_EQ(engine::Prefs::GetInt("HasRated"), 1);
    EXPECT_FALSE(gm()->ShouldShowRateUsDialog(RateUsPlacement::MainMenu));
    EXPECT_EQ(engine::Application::openedUrls(),
              std::vector<std::string>{"market://details?id=net.varnhold.dravik"});
}

TEST_F(GameManagerTest, SoundSettingIsStoredAsOneOrZeroAndWrittenAtOnce) {
    EXPECT_TRUE(gm()->SOUND_ENABLE());
    gm()->SaveSoundSetting(false);
    EXPECT_FALSE(gm()->SOUND_ENABLE());
    // Reading the file itself shows that the setting reached the disk without a separate save
    // call.
    auto file = engine::Files::ReadText(engine::Prefs::path());
    ASSERT_TRUE(file);
    EXPECT_NE(file->find("SoundSetting"), std::string::npos);
    // A stored 2 loads as off: the value has to be 1, not just different from zero.
    for (auto [stored, on] : {std::pair{1, true}, std::pair{0, false}, std::pair{2, false}}) {
        engine::Prefs::SetInt("SoundSetting", stored);
        gm()->LoadSoundSetting();
        EXPECT_EQ(gm()->SOUND_ENABLE(), on) << stored;
    }
}

TEST_F(GameManagerTest, StartLoadsTheConfigurationOnlyWhenNotLoadedYet) {
    GameConfigs::ResetForTesting();
    ASSERT_FALSE(GameConfigs::configLoaded);
    // The manager from SetUp started before the reset above, so nothing loads the configuration in
    // this part.
    engine::GameObject::Create("Second")
        ->AddComponent<GameManager>();  // a duplicate removes itself
    Step();
    EXPECT_FALSE(GameConfigs::configLoaded);

    RestartWorld();
    // Stored before the scene loads, because the new manager reads it while starting.
    engine::Prefs::SetInt("SoundSetting", 0);
    vh::test::RegisterFrameworkFixtureScenes();
    world().LoadSceneNow(vh::test::kFixtureScene);
    Step();
    EXPECT_TRUE(GameConfigs::configLoaded);
    EXPECT_FALSE(gm()->SOUND_ENABLE());
    EXPECT_EQ(world().FindObjectsOfType<GameManager>().size(), 1u);
}

TEST_F(GameManagerTest, CurrentSceneIsTheChooserThenTheMainMenuThenThePlayScene) {
    EXPECT_EQ(gm()->CurrenetScene(), nullptr);
    auto* play = scenes::BuildScreenCanvas<vh::test::FixtureScreen>();
    gm()->SetPlayGameScene(play);
    EXPECT_EQ(gm()->CurrenetScene(), play);
    auto* menu = scenes::BuildScreenCanvas<MainMenuScene>();
    EXPECT_EQ(gm()->MainMenuScene(), menu);
    EXPECT_EQ(gm()->CurrenetScene(), menu);
    auto* chooser = scenes::BuildScreenCanvas<ChooseGameScene>();
    EXPECT_EQ(gm()->CurrenetScene(), chooser);
    // The play scene is still set and shows again once both are gone, so it was covered, not
    // replaced.
    world().Destroy(chooser->gameObject());
    world().Destroy(menu->gameObject());
    Step();
    EXPECT_EQ(gm()->CurrenetScene(), play);
}

TEST_F(GameManagerTest, LocalAddressIsTheLastOfTheHostName) {
    engine::Network::SetHostAddresses(std::vector<std::string>{"192.168.1.20", "10.0.0.7"});
    EXPECT_EQ(GameManager::getIP(), "10.0.0.7");
    engine::Network::SetHostAddresses(std::vector<std::string>{});
    EXPECT_EQ(GameManager::getIP(), "");
    engine::Network::SetHostAddresses(std::nullopt);
}

TEST_F(GameManagerTest, AdvertisingIdRequestPollsEachFrameAndANewOneStopsTheOld) {
    int started = 0, polls = 0;
    // Both requests share this countdown: three polls answer busy and the fourth gives the
    // identifier, hence 4 polls in all. The five frames stepped later are more than needed, so the
    // count also shows that polling ends with the answer.
    int busyFrames = 3;
    GameManager::SetAdsIdPlugin({[&] { ++started; },
                                 [&]() -> std::string {
                                     ++polls;
                                     return busyFrames-- > 0 ? "isExecuting" : "ad-id-1";
                                 }});
    std::vector<std::string> first, second;
    gm()->AndroidOpenEmailApp([&](const std::string& id) { first.push_back(id); });
    Step();
    gm()->AndroidOpenEmailApp([&](const std::string& id) { second.push_back(id); });
    Step(5);
    EXPECT_EQ(started, 2);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<std::string>{"ad-id-1"});
    EXPECT_EQ(polls, 4);
    // The plug-in's functions refer to locals of this test, so they must be taken out before it
    // ends.
    GameManager::SetAdsIdPlugin({});
    // Without a plug-in the callback runs inside the call itself, with no frame step.
    gm()->AndroidOpenEmailApp([&](const std::string& id) { second.push_back(id); });
    EXPECT_EQ(second.back(), "");  // no plug-in on the desktop
}

TEST_F(GameManagerTest, ButtonAssignmentRecordKeepsOrderWithoutWhitespace) {
    GameSettings::Data.Clear();
    GameSettings::Data.Set("B", 1);
    GameSettings::Data.Set("A", 0);
    GameSettings::Data.Set("LeftTrigger", 16);
    // Setting B again changes its value from 1 to 2 but keeps its place at the front.
    GameSettings::Data.Set("B", 2);
    GameSettings::SaveSettings();
    EXPECT_EQ(engine::Prefs::GetString("GameSetting"), R"({"B":2,"A":0,"LeftTrigger":16})");
    GameSettings::Data.Clear();
    GameSettings::LoadSettings();
    ASSERT_EQ(GameSettings::Data.size(), 3u);
    EXPECT_EQ(GameSettings::Data.entries()[0].first, "B");
    EXPECT_EQ(*GameSettings::Data.Find("LeftTrigger"), 16);

    // Three entries are loaded at this point, so a size of 0 shows that a record that is not a
    // JSON object clears the old assignments.
    for (const char* bad : {"[1,2]", "not json", "\"text\""}) {
        engine::Prefs::SetString("GameSetting", bad);
        GameSettings::LoadSettings();
        EXPECT_EQ(GameSettings::Data.size(), 0u) << bad;
    }
    GameSettings::ClearCacheGameSetting();
    EXPECT_FALSE(engine::Prefs::HasKey("GameSetting"));

    engine::Files::CreateDirectory(engine::Files::Data("Save"));
    // File 3 is the control: clearing removes 0 and 2 and must leave it alone.
    for (const char* f : {"Save/0.sav", "Save/2.sav", "Save/3.sav"})
        engine::Files::WriteAtomic(engine::Files::Data(f), "x");
    GameSettings::ClearSaveFiles();
    EXPECT_FALSE(engine::Files::Exists(engine::Files::Data("Save/0.sav")));
    EXPECT_FALSE(engine::Files::Exists(engine::Files::Data("Save/2.sav")));
    EXPECT_TRUE(engine::Files::Exists(engine::Files::Data("Save/3.sav")));

    engine::SystemInfo::SetDisplayDensity(2.5f);
    engine::SystemInfo::SetAndroidSdkLevel(33);
    GetInfoNativeDevice::getNativeRender();
    EXPECT_FLOAT_EQ(GameConfigs::nativeRender, 2.5f);
    EXPECT_EQ(GetInfoNativeDevice::getSDKLevel(), 33);
}

}  // namespace
