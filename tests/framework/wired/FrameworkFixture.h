#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/InputWiring.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Prefs.h"
#include "framework/AudioController.h"
#include "framework/BaseGameDialog.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/SceneController.h"
#include "framework/SceneFader.h"
#include "input/TouchControlManager.h"
#include "scenes/FrameworkManagers.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/player/PlayerDriver.h"
#include "tests/support/scenes/FixtureScenes.h"

namespace vh::test {

// A world running the "FrameworkFixture" scene: the app's persistent managers (scene switcher
// with its curtain, audio, GameManager with the common dialog templates, controller
// navigation), wired to the input layer as the app wires it, and a screen registered as the
// current scene.
class FrameworkTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::InputSystem::ResetForTesting();
        MyLocalizationManager::ResetForTesting();
        GameConfigs::ResetForTesting();
        GameConfigs::configLoaded = true;  // the configuration's own tests cover loading it
        TouchControlManager::SetCanShowControl(true);
        WireInputHooks();  // as the app does at start-up
        vh::test::RegisterFrameworkFixtureScenes();
        world().LoadSceneNow(vh::test::kFixtureScene);
        Step();  // the scene registers one frame after its load
    }
    void TearDown() override {
        WorldTest::TearDown();
        engine::InputSystem::ResetForTesting();
        MyLocalizationManager::ResetForTesting();
        GameConfigs::ResetForTesting();
    }

    GameManager* gm() { return GameManager::instance(); }
    SceneController* sc() { return SceneController::instance(); }
    AudioController* audio() { return AudioController::instance(); }
    BaseGameScene* screen() { return player.Screen(); }
    // Pooled players now playing the interface sound `clip` ("sfx_open"...).
    int Playing(const std::string& clip) {
        int n = 0;
        for (auto& e : audio()->elements)
            if (e && e->IsPlaying() && e->audioSource && e->audioSource->clip &&
                e->audioSource->clip->name == clip)
                ++n;
        return n;
    }

    PlayerDriver player;
};

}  // namespace vh::test
