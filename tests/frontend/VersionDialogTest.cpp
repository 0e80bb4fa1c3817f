// The ROM-version dialog over a live main menu: its rows and ticks, Done with and without a
// change of version, and Done while no version is ticked.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/DialogOpener.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/LanguageButton.h"
#include "framework/MyLocalizationManager.h"
#include "frontend/DialogSelectGameVersion.h"
#include "frontend/MainMenuScene.h"
#include "saves/GameSave.h"
#include "scenes/AppManagers.h"
#include "scenes/FrameworkManagers.h"
#include "scenes/StartupScenes.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/player/PlayerDriver.h"

namespace {

// Drives the version dialog as a player would, over a main menu built as a scene. The tests store
// a ROM language code, open the dialog from its template through the game's opener, act on it and
// read back both its fields and the GameConfigs statics. Those statics are the shared state, so
// the list and game index are set before the scene loads, and the stored code before the dialog
// opens, since the tick expected at first follows from it. Frames are stepped after presses so
// that dialogs can open and close.
constexpr const char* kMenuScene = "VersionMenu";

void BuildMenu(engine::Scene&) {
    scenes::BuildAppManagers();
    scenes::BuildScreenCanvas<MainMenuScene>();
}

class VersionDialogTest : public vh::test::WorldTest {
protected:
    // GameConfigs is static and outlives a test, so it is reset here and again in TearDown.
    // LoadConfig runs before the assignments below, so the three codes and the game index stand
    // whatever the load put there.
    void SetUp() override {
        WorldTest::SetUp();
        GameConfigs::ResetForTesting();
        engine::Screen::SetSize(1280, 720);
        GameConfigs::LoadConfig();
        // The mixed case matters: it tells a code as listed from the upper-case one that
        // GameConfigs hands back. Choosing "jp" gives the ROM name ROMs/R_2jp but the language
        // code JP.
        GameConfigs::romLanguages = {"EN", "fr", "jp"};
        GameConfigs::SetIndexGame(1);
        engine::Scenes::Register(kMenuScene, &BuildMenu);
        world().LoadSceneNow(kMenuScene);
        play.Step(5);
    }
    void TearDown() override {
        GameConfigs::ResetForTesting();
        WorldTest::TearDown();
    }
    // Returns null when the opened dialog is not a DialogSelectGameVersion, so callers assert on
    // the result before they touch the dialog member, which keeps the same reference for the rest
    // of the test.
    DialogSelectGameVersion* Open(std::string stored) {
        GameConfigs::SetROMLanguageCode(stored);
        auto* opener = GameManager::instance()->DIALOG_OPENER();
        dialog = engine::Ref<DialogSelectGameVersion>(dynamic_cast<DialogSelectGameVersion*>(
            opener->OpenDialog(scenes::VersionDialogTemplate(), "")));
        play.Step(3);
        return dialog.get();
    }
    // Reads the tick's own active flag, not whether its parents are active. It needs a successful
    // Open and a row within the list.
    bool Ticked(int row) { return dialog->buttonList[row]->tick->activeSelf(); }
    std::string L(const char* key) { return MyLocalizationManager::LoadKey(key); }

    vh::test::PlayerDriver play;
    engine::Ref<DialogSelectGameVersion> dialog;
};

TEST_F(VersionDialogTest, OneRowPerLanguageTheStoredOneTickedAndAPressMovesTheTick) {
    ASSERT_TRUE(Open("FR"));
    ASSERT_EQ(dialog->buttonList.size(), 3u);
    // "FR" is stored and "fr" is listed at position 1, so the match has to ignore case.
    EXPECT_EQ(dialog->currentLanguageIndex, 1);
    EXPECT_EQ(dialog->previousLanguageIndex, 1);
    for (int i = 0; i < 3; ++i) {
        const auto& row = dialog->buttonList[i];
        EXPECT_EQ(row->index, i);
        EXPECT_EQ(row->languageCode, GameConfigs::romLanguages[i]);
        EXPECT_EQ(row->gameObject()->name(), GameConfigs::romLanguages[i]);
        EXPECT_EQ(row->languageName, GameConfigs::GetLanguage(row->languageCode, false));
        EXPECT_EQ(play.TextAt(row, "Label")->text,
                  GameConfigs::GetLanguage(row->languageCode, true));
        EXPECT_EQ(Ticked(i), i == 1) << i;
    }
    // Rows in a column between the close button (above, and to the right) and Done (below).
    auto* close = dialog->closeButton.get();
    auto* done = dialog->doneButton.get();
    auto button = [&](int i) { return dialog->buttonList[i]->GetComponent<engine::Button>(); };
    // Followed from both ends, the links must agree: up from row 0 reaches the close button and
    // its down comes back to row 0, while down from row 2 reaches Done and its up comes back to
    // row 2.
    EXPECT_EQ(button(0)->navigation.selectOnUp.get(), close);
    EXPECT_EQ(button(1)->navigation.selectOnUp.get(), button(0));
    EXPECT_EQ(button(1)->navigation.selectOnDown.get(), button(2));
    EXPECT_EQ(button(2)->navigation.selectOnDown.get(), done);
    EXPECT_EQ(button(2)->navigation.selectOnRight.get(), close);
    EXPECT_FALSE(button(2)->navigation.selectOnLeft);
    EXPECT_EQ(close->navigation.selectOnDown.get(), button(0));
    EXPECT_EQ(close->navigation.selectOnLeft.get(), button(0));
    EXPECT_EQ(done->navigation.selectOnUp.get(), button(2));

    ASSERT_TRUE(play.Press(dialog->buttonList[2].get()));
    EXPECT_EQ(dialog->currentLanguageIndex, 2);
    // The loop covers the unticked rows too, so a press that added a tick without clearing row 1
    // would fail here.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Ticked(i), i == 2) << i;
}

TEST_F(VersionDialogTest, DoneWithTheStoredVersionClosesWithoutAQuestion) {
    // Stored as "en" but listed as "EN": a difference in case alone must not count as a change of
    // version, or Done would ask.
    ASSERT_TRUE(Open("en"));
    ASSERT_TRUE(play.Press(dialog.get(), "ButtonDone"));
    play.Step(3);
    EXPECT_TRUE(play.Dialogs().empty());
    EXPECT_EQ(GameConfigs::ROMLanguageCode(), "EN");
    EXPECT_EQ(GameConfigs::selectedRomName, "ROMs/R_2EN");
}

TEST_F(VersionDialogTest, DoneWithAnotherVersionAsksThenMakesItCurrentThroughTheMenu) {
    ASSERT_TRUE(Open("EN"));
    ASSERT_TRUE(play.Press(dialog->buttonList[2].get()));
    ASSERT_TRUE(play.Press(dialog.get(), "ButtonDone"));
    play.Step(3);
    EXPECT_EQ(play.TopTitle(), L("_MULTI_GAME_VERSION_NOTICE"));
    EXPECT_EQ(play.TopContent(), L("_MULTI_GAME_VERSION_CONTENT"));
    // "No" keeps everything as it was, and the dialog stays.
    ASSERT_TRUE(play.PressOnTop("ButtonNegative"));
    play.Step(3);
    EXPECT_EQ(GameConfigs::ROMLanguageCode(), "EN");
    EXPECT_EQ(play.TopDialog(), dialog.get());

    // The row is not pressed again: the choice of row 2 survived the "No", so Done asks a second
    // time.
    ASSERT_TRUE(play.Press(dialog.get(), "ButtonDone"));
    play.Step(3);
    ASSERT_TRUE(play.PressOnTop("ButtonPositive"));
    play.Step(3);
    // The title stays in the ROM name; the stored code is upper case.
    EXPECT_EQ(GameConfigs::selectedRomName, "ROMs/R_2jp");
    EXPECT_EQ(engine::Prefs::GetString("key_rom_language", ""), "jp");
    EXPECT_EQ(GameConfigs::ROMLanguageCode(), "JP");
    // "none" changes nothing.
    auto* menu = dynamic_cast<MainMenuScene*>(GameManager::instance()->MainMenuScene());
    ASSERT_TRUE(menu);
    menu->ChangeRomLanguage("none");
    EXPECT_EQ(GameConfigs::selectedRomName, "ROMs/R_2jp");
    EXPECT_EQ(engine::Prefs::GetString("key_rom_language", ""), "jp");
    // The save store may be absent in this setup, so its language is checked just when there is an
    // instance.
    if (auto* store = GameSave::Instance()) {
        EXPECT_EQ(store->CurrentSaveLanguage(), "JP");  // the ROM language code
    }
    EXPECT_TRUE(play.Dialogs().empty());
}

TEST_F(VersionDialogTest, AConfirmActionTakesTheDoneHandlingsPlace) {
    ASSERT_TRUE(Open("EN"));
    // The "-" start value tells an action that never ran from one that was handed an empty string.
    std::string confirmed = "-";
    dialog->confirmAction = [&](const std::string& data) { confirmed = data; };
    dialog->OnLanguageSelected(1);
    dialog->OnConfirm("from-test");
    EXPECT_EQ(confirmed, "from-test");
    EXPECT_EQ(GameConfigs::ROMLanguageCode(), "FR");
    play.Step(3);
    // Closing belongs to the handling that the action replaces, so the dialog stays open although
    // the code has already become FR.
    EXPECT_EQ(play.TopDialog(), dialog.get());
}

TEST_F(VersionDialogTest, DoneWithNoVersionTickedDoesNothing) {
    ASSERT_TRUE(Open("DE"));
    EXPECT_EQ(dialog->currentLanguageIndex, -1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Ticked(i)) << i;
    // Taken after Open has stored "DE", so the comparison below shows what Done alone did to the
    // ROM name.
    const std::string romName = GameConfigs::selectedRomName;
    ASSERT_TRUE(play.Press(dialog.get(), "ButtonDone"));
    play.Step(3);
    EXPECT_EQ(play.TopDialog(), dialog.get());
    // A count of one rules out a question opened on top as well as a closed dialog.
    EXPECT_EQ(play.Dialogs().size(), 1u);
    EXPECT_EQ(GameConfigs::ROMLanguageCode(), "DE");
    EXPECT_EQ(GameConfigs::selectedRomName, romName);
}

}  // namespace
