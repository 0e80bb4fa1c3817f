// The whole way through the real frame loop, scenes, core and local backend: from the main
// menu into a single-player game, a save from the pause menu into the second slot while signed
// in, back to the main menu, and a load of that slot that continues from the saved state.
#include <gtest/gtest.h>

#include "emulation/play/DialogPause.h"
#include "emulation/play/DialogSaveLoad.h"
#include "emulation/play/DialogStartGame.h"
#include "emulation/play/PlayGameScene.h"
#include "emulation/session/CorvaneManager.h"
#include "emulation/session/TolvoMarquel.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/GameConfigs.h"
#include "framework/StringFormat.h"
#include "platform/morvath/morvath_api.h"
#include "scenes/GameScene.h"
#include "scenes/MainMenu.h"
#include "tests/emulation/flows/FlowsFixture.h"

using namespace flowstest;

namespace {

uint64_t Hash(const std::vector<uint8_t>& v) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
    return h;
}

class EndToEndTest : public FlowsTest {
protected:
    void SetUp() override {
        FlowsTest::SetUp();
        if (HasFatalFailure()) return;
        engine::Scenes::Register(scenes::kGameScene, &scenes::BuildGameScene);
        engine::Screen::SetSize(1280, 720);
        engine::InputSystem::AddTouchscreen();
        // The first-run walk-throughs were seen.
        engine::Prefs::SetInt(PlayGameScene::kTutorialDonePref, 1);
        engine::Prefs::SetInt(DialogPause::kTutorialDonePref, 1);
        // The game chooser's part: the first title.
        GameConfigs::selectedRomName = StringFormat(GameConfigs::kChosenRomTemplate, 1);
        // Saves come from the real core, which paces itself in real time.
        UninstallStandInCore();
        player.pace = vh::test::PlayerDriver::kCorePace;
    }

    PlayGameScene* game() { return engine::FindObjectOfType<PlayGameScene>(); }
    CorvaneManager* host() { return engine::FindObjectOfType<CorvaneManager>(); }
    uint32_t CoreFrame() {
        return static_cast<uint32_t>(host()->GetValueAtAddress(MORVATH_RAM_FRAME, false, false));
    }
    uint64_t Shown() { return Hash(host()->GetRawImgData()); }
    bool InGame() {
        auto* g = game();
        return g && host() && screen() == g;
    }
    bool InMainMenu() { return menu() && screen() == menu(); }

    // The main menu's start button, then the start dialog.
    DialogStartGame* OpenStartDialog() {
        if (!player.Press(menu(), kStartButton)) return nullptr;
        player.Play(0.6);
        return player.Top<DialogStartGame>();
    }
};

TEST_F(EndToEndTest, SaveFromThePauseMenuThenLoadFromTheStartDialogContinuesThatGame) {
    SignIn();
    // The title's first slot is taken, so a save into the second stays there.
    PutSave(0, "first slot");

    // Main menu -> start dialog -> single play -> the game runs.
    DialogStartGame* start = OpenStartDialog();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(player.Press(start, "ButtonSingle"));
    ASSERT_TRUE(player.WaitUntil([&] { return InGame(); }));
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() > 30; }));
    EXPECT_FALSE(host()->isPaused);

    // Pause -> save -> second slot: saved, uploaded, the success confirmation over the menu.
    ASSERT_TRUE(game()->_btnPause->Click());
    player.Play(0.6);
    auto* pause = player.Top<DialogPause>();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(host()->isPaused);
    ASSERT_TRUE(player.Press(pause, "Buttons/ButtonSave"));
    player.Play(0.6);
    auto* slots = player.Top<DialogSaveLoad>();
    ASSERT_NE(slots, nullptr);
    ASSERT_TRUE(player.Press(slots, "Slots/Slot1"));
    ASSERT_TRUE(player.WaitUntil([&] { return player.Top<DialogConfirmation>() != nullptr; }, 10));
    EXPECT_EQ(player.TopTitle(), L("_SAVE_COMPLETE"));
    EXPECT_EQ(player.CountOpen<DialogSaveLoad>(), 0) << "the outcome closes its slot dialog";
    GameSave& saves = store();
    ASSERT_TRUE(saves.IsExist(1));
    const auto savedFile = engine::Files::ReadAll(saves.GetSlotPath(1));
    ASSERT_TRUE(savedFile.has_value());
    const auto cells = backend->Cells(Player());
    ASSERT_FALSE(cells.empty());
    bool uploaded = false;
    for (const auto& c : cells)
        uploaded |= c.file == std::string(savedFile->begin(), savedFile->end());
    EXPECT_TRUE(uploaded) << "the save reached the backend";
    EXPECT_EQ(FileOf(0), "first slot");
    host()->CopyFrame();
    const uint64_t savedPicture = Shown();
    const uint32_t savedFrame = CoreFrame();
    EXPECT_TRUE(host()->isPaused) << "saving keeps the game paused";
    player.Top<DialogConfirmation>()->OnButtonClicked();
    player.Play(0.6);

    // Back to the main menu without another save.
    ASSERT_EQ(player.Top<DialogPause>(), pause);
    ASSERT_TRUE(player.Press(pause, "Buttons/ButtonMainMenu"));
    player.Play(0.6);
    auto* question = player.Top<Dialog2Buttons>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_EXIT_TO_MAIN_MENU"));
    question->OnButtonNoClicked();  // "quit"
    ASSERT_TRUE(player.WaitUntil([&] { return InMainMenu(); }));
    EXPECT_EQ(host(), nullptr);

    // Start dialog -> load -> the second slot: the game continues from the saved state.
    start = OpenStartDialog();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(player.Press(start, "ButtonLoad"));
    ASSERT_TRUE(player.WaitUntil([&] { return player.Top<DialogSaveLoad>() != nullptr; }));
    player.Play(0.6);
    ASSERT_TRUE(player.Press(player.Top<DialogSaveLoad>(), "Slots/Slot1"));
    ASSERT_TRUE(player.WaitUntil([&] { return InGame(); }));
    EXPECT_FALSE(host()->isPaused);
    std::vector<uint64_t> session{Shown()};
    EXPECT_EQ(session[0], savedPicture) << "the first picture is the saved one";
    ASSERT_TRUE(player.WaitUntil([&] {
        session.push_back(Shown());
        return CoreFrame() > savedFrame + 30;
    }));

    // Every picture shown is the saved one or one the core itself makes continuing from that
    // file, in its order (a threaded session may skip some). The core is one per process: the
    // session ends first.
    world().LoadSceneNow(scenes::kMainMenuScene);
    Step();
    TolvoMarquel reference;
    reference.Init();
    auto rom = engine::Resources::LoadBytes("ROMS/R_1EN");
    ASSERT_TRUE(rom && reference.StartGame(*rom, static_cast<int>(rom->size())));
    ASSERT_TRUE(reference.LoadGame(saves.GetSlotPath(1), 0));
    std::vector<uint64_t> next{savedPicture};
    for (int i = 0; i < 90; ++i) {
        reference.UpdateSinglePlayer();
        reference.Render();
        next.push_back(Hash(reference.GetFrameBuffer()));
    }
    reference.Destroyed();
    size_t at = 0;
    for (uint64_t picture : session) {
        while (at < next.size() && next[at] != picture) ++at;
        ASSERT_LT(at, next.size()) << "a picture not from the saved game";
    }
    EXPECT_GT(at, 0u) << "the loaded game went on";
}

}  // namespace
