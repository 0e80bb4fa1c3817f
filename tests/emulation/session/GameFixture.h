#pragma once

// The real "Game" scene over the real core (its emulator recorded, see SessionFixture.h), at
// 1280 x 720 with a touchscreen, the first-run tutorial already seen unless a test says not.
#include "emulation/play/DialogRewind.h"
#include "emulation/play/PlayGameScene.h"
#include "emulation/play/TutorialFlow.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Prefs.h"
#include "framework/Dialog2Buttons.h"
#include "input/TouchControlManager.h"
#include "scenes/GameScene.h"
#include "services/AnalyticsManager.h"
#include "tests/emulation/session/SessionFixture.h"

namespace sessiontest {

class GameSceneTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        engine::Scenes::Register(scenes::kGameScene, &scenes::BuildGameScene);
        engine::Screen::SetSize(1280, 720);
        engine::InputSystem::AddTouchscreen();
        SetTutorialDone(true);
    }
    static void SetTutorialDone(bool done) {
        engine::Prefs::SetInt(PlayGameScene::kTutorialDonePref, done ? 1 : 0);
    }

    // Loads "Game" in the given play mode and runs its first frames (the scene registers one
    // frame after its load).
    PlayGameScene* StartGame(PlayingMode mode = PlayingMode::Single) {
        if (!GameManager::instance()) {
            world().LoadSceneNow(scenes::kGameScene);  // the managers, in single play
            Step();
        }
        // Leaving a session sets the mode back to None: the new one is set after.
        if (host()) world().LoadSceneNow(kMainMenuScene);
        gm()->SetModePlay(mode);
        world().LoadSceneNow(scenes::kGameScene);
        Step(2);
        return scene();
    }
    PlayGameScene* scene() { return engine::FindObjectOfType<PlayGameScene>(); }
    DialogRewind* rewind() { return engine::FindObjectOfType<DialogRewind>(true); }
    BaseGameDialog* TopDialog() { return scene() ? scene()->GetCurrentDialog() : nullptr; }
    size_t OpenCount() { return scene() ? scene()->OpenDialogs().size() : 0; }
    bool ClickPause() { return scene()->_btnPause->Click(); }
    // The pause menu's resume button (in its button grid).
    bool ClickResume() { return player.Press(scene()->dialogPause.get(), "Buttons/ButtonResume"); }
    // The attribution events raised so far (held until the service starts).
    std::vector<std::string> AnalyticsNames() {
        std::vector<std::string> out;
        if (auto* a = AnalyticsManager::instance())
            for (auto& [name, params] : a->_listPendingEvents) out.push_back(name);
        return out;
    }
};

}  // namespace sessiontest
