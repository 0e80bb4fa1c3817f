#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Memory.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "framework/MyLocalizationManager.h"
#include "framework/MyUtilities.h"
#include "scenes/KitSampleScenes.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/player/PlayerDriver.h"
#include "toolkit/MyKGUIBase.h"
#include "toolkit/MyKGUIManager.h"
#include "toolkit/MyKGUIStart.h"
#include "toolkit/MyPoolManager.h"

namespace vh::test {

// A test world with the kit's templates and its scenes "MainMenu" and "Gameplay" registered.
class KitTest : public WorldTest {
protected:
    using Kit = MyClasses::MyKGUIManager;
    using State = Kit::EBaseState;
    using SceneState = Kit::ESceneState;

    void SetUp() override {
        WorldTest::SetUp();
        engine::InputSystem::ResetForTesting();
        MyLocalizationManager::ResetForTesting();
        scenes::kitsamples::RegisterTemplates();
        scenes::kitsamples::RegisterKitScenes();
        Kit::DestroyInstance();
        MyClasses::MyPoolManager::DestroyInstance();
        MyClasses::MyKGUIStart::mIsStarted = false;
    }
    void TearDown() override {
        // The kit's worker jobs end with the world; the samples' threads before it.
        MyClasses::MyUtilities::JoinThreads();
        WorldTest::TearDown();
        // Tests that take templates or scenes away put the kit's back for the next one.
        scenes::kitsamples::RegisterTemplates();
        scenes::kitsamples::RegisterKitScenes();
        engine::InputSystem::ResetForTesting();
        MyLocalizationManager::ResetForTesting();
    }

    Kit* kit() { return Kit::Instance(); }
    Kit::ESceneState CurrentSceneState() {
        return kit()->CurrentScene() ? kit()->CurrentScene()->State() : SceneState::Idle;
    }
    // Shows a kit scene and runs frames until its panel (or, for Empty, its HUD) is up.
    void ShowAndSettle(Kit::ESceneID scene, Kit::EPanelID panel) {
        kit()->ShowScene(scene, panel);
        ASSERT_TRUE(player.StepUntil([&] {
            if (CurrentSceneState() != SceneState::Update || kit()->CurrentScene()->ID() != scene)
                return false;
            if (panel != Kit::EPanelID::Empty)
                return kit()->CurrentPanel() && kit()->CurrentPanel()->ID() == panel &&
                       kit()->CurrentPanel()->State() == State::Update;
            auto* hud = kit()->CurrentScene()->HUDPanel();
            return !hud || hud->State() == State::Update;
        }));
    }
    // The main menu kit scene up in its engine scene, with the menu panel.
    void StartMainMenu() {
        world().LoadSceneNow(scenes::kitsamples::kMainMenuScene);
        ShowAndSettle(Kit::ESceneID::MainMenu, Kit::EPanelID::MainMenuPanel);
    }
    MyClasses::MyKGUIPanel* Panel(Kit::EPanelID id) {
        auto* scene = kit()->FindScene(Kit::ESceneID::MainMenu);
        return scene ? scene->FindPanel(id) : nullptr;
    }
    MyClasses::MyKGUIPanel* Hud() { return kit()->FindScene(Kit::ESceneID::MainMenu)->HUDPanel(); }
    // Presses the button of that name below a screen's root.
    bool Press(MyClasses::MyKGUIBase* screen, const std::string& name) {
        return player.PressNamed(screen ? screen->Root() : nullptr, name);
    }
    size_t OpenPopups() {
        size_t n = 0;
        for (auto& p : kit()->ListPopup()) n += p != nullptr;
        return n;
    }

    PlayerDriver player;
};

}  // namespace vh::test
