#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/input/Haptics.h"
#include "engine/io/Device.h"
#include "framework/Installed.h"
#include "input/ActiveController.h"
#include "input/ControllerConfig.h"
#include "input/GameInputController.h"
#include "input/HapticTouch.h"
#include "input/InputSeams.h"
#include "input/TouchControlManager.h"
#include "tests/support/WorldFixture.h"

namespace input_test {

// Process-wide input state back to its start, so tests do not see each other.
inline void ResetInputState() {
    GameInputController::ResetForTesting();
    TouchControlManager::ResetForTesting();
    ActiveController::ResetForTesting();
    HapticTouch::ResetForTesting();
    InputHooks::Reset();
    engine::Haptics::SetAvailable(true);
    engine::Haptics::ClearRequests();
}

class InputTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ResetInputState();
        engine::Screen::SetSize(1920, 1080);
    }
    void TearDown() override {
        WorldTest::TearDown();
        ResetInputState();
    }

    // A small sprite that tests can tell apart by name.
    static std::shared_ptr<engine::Sprite> MakeSprite(const std::string& name) {
        auto tex = std::make_shared<engine::Texture2D>(4, 4);
        auto s = engine::Sprite::Create(tex, {0, 0, 4, 4});
        s->name = name;
        return s;
    }
};

// The owner of the controller records, as the account manager is in the app.
class RecordsOwner : public engine::Component, public IControllerConfigOwner {
public:
    std::shared_ptr<ControllerConfig> records;
    std::shared_ptr<ControllerConfig> ControllerConfigManager() override {
        if (!records) records = std::make_shared<ControllerConfig>();
        return records;
    }
    void Awake() override { Installed<IControllerConfigOwner>::Set(this, this); }
};

// The session host as the pad-state manager sees it.
class FakeHost : public engine::Component, public ISessionHost {
public:
    bool paused = false;
    std::vector<int> layouts;
    bool IsPauseGame() override { return paused; }
    void SetButtonLayout(int layout) override { layouts.push_back(layout); }
};

class FakePlayScene : public engine::Component, public IPlayGameScene {
public:
    int pauses = 0;
    void OnPauseButtonClicked() override { ++pauses; }
};

// The rewind widget: when it accepts a press it hides the touch controls and stops the pad.
class FakeRewind : public engine::Component, public IRewindWidget {
public:
    bool accepts = true;
    int presses = 0;
    void OnRewindButtonClicked() override {
        ++presses;
        if (!accepts) return;
        TouchControlManager::canShowControl = false;
        TouchControlManager::SetControlEnabled(false);
    }
};

// The remapping dialog: it leaves capture mode as soon as it has a name.
class FakeMappingDialog : public engine::Component, public IControllerMappingDialog {
public:
    std::vector<std::string> names;
    void ApplyNewControllerButton(const std::string& name) override {
        names.push_back(name);
        if (auto* input = GameInputController::instance()) input->isKeyBindingEnabled = false;
    }
};

}  // namespace input_test
