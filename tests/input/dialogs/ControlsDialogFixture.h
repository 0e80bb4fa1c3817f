#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/InputWiring.h"
#include "backend/AccountManager.h"
#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "engine/physics2d/Physics2D.h"
#include "framework/BaseGameDialog.h"
#include "framework/DialogOpener.h"
#include "framework/GameManager.h"
#include "input/GameInputController.h"
#include "input/PlayControllerEvents.h"
#include "scenes/ControlsTemplates.h"
#include "tests/framework/wired/FrameworkFixture.h"
#include "tests/input/InputFixture.h"

namespace controls_test {

// The framework fixture scene (GameManager, dialog opener, back key on the screen) with what
// the controls dialogs meet in the app: the pad-state manager with its action listener and the
// account's controller records, a touchscreen and a main camera centred on the origin.
class ControlsDialogTest : public vh::test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        input_test::ResetInputState();
        WireInputHooks();  // as GameManager did when the fixture loaded
        engine::Physics2D::ResetForTesting();
        engine::Screen::SetSize(1920, 1080);
        engine::GameObject::Create("Account")->AddComponent<AccountManager>();
        engine::GameObject::Create("Events")->AddComponent<PlayControllerEvents>();
        input = engine::GameObject::Create("Input")->AddComponent<GameInputController>();
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->rect().SetLocalPosition({0, 0, -10});
        cam->AddComponent<engine::Camera>()->orthographicSize = 5;
        touch = engine::InputSystem::AddTouchscreen();
        Step();
    }
    void TearDown() override {
        FrameworkTest::TearDown();
        input_test::ResetInputState();
        engine::Physics2D::ResetForTesting();
    }

    template <class D>
    D* Open(const engine::Prefab& dialogTemplate, const std::string& data = "") {
        return dynamic_cast<D*>(gm()->DIALOG_OPENER()->OpenDialog(dialogTemplate, data));
    }
    GameInputController* input = nullptr;
    engine::Touchscreen* touch = nullptr;
};

}  // namespace controls_test
