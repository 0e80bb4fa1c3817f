/*
 * Drives the current world through its buttons, keyboard and frames, and reads back what its
 * objects and dialogs show. A press first finds an object and then goes through its Button; a
 * missing object or component ends in false, null or an empty text. No world, screen or dialog is
 * kept between calls, so the same driver still works after a scene change.
 */
#include "tests/support/player/PlayerDriver.h"

#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameScene.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/SceneController.h"
#include "tests/support/WorldFixture.h"

namespace vh::test {

namespace {

// A world must be current before any call that lets time pass: the pointer is not checked.
engine::World& World() {
    return *engine::World::Current();
}

engine::GameObject* Below(const engine::GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    if (path.empty()) return const_cast<engine::GameObject*>(root);
    return root->Find(std::string(path));
}

// Tests a child before what lies below it, and all of that before the next sibling. The root's own
// name is not compared, and a child that is not alive is skipped with everything under it.
engine::GameObject* Named(const engine::GameObject* root, std::string_view name) {
    if (!root) return nullptr;
    for (auto* c : root->children()) {
        if (!c->alive()) continue;
        if (c->name() == name) return c;
        if (auto* f = Named(c, name)) return f;
    }
    return nullptr;
}

bool Click(engine::GameObject* obj) {
    auto* button = obj ? obj->GetComponent<engine::Button>() : nullptr;
    return button && button->Click();
}

std::string TextOf(const engine::Text* t) {
    return t ? t->text : "";
}

}  // namespace

bool PlayerDriver::Press(const engine::Component* owner, std::string_view path) const {
    return Click(Find(owner, path));
}

bool PlayerDriver::PressOnTop(std::string_view path) const {
    return Press(TopDialog(), path);
}

bool PlayerDriver::PressNamed(const engine::GameObject* root, std::string_view name) const {
    return Click(Named(root, name));
}

// The frame after each half lets code that polls keys once per frame see the press and the release
// separately.
void PlayerDriver::PressKey(engine::Key key) const {
    Hold(key);
    Step();
    Release(key);
    Step();
}

void PlayerDriver::Hold(engine::Key key) const {
    engine::InputSystem::PressKey(key, Keyboard());
}

void PlayerDriver::Release(engine::Key key) const {
    engine::InputSystem::ReleaseKey(key, Keyboard());
}

engine::Keyboard* PlayerDriver::Keyboard() const {
    auto* kb = engine::Keyboard::current();
    return kb ? kb : engine::InputSystem::AddKeyboard();
}

void PlayerDriver::Step(int frames) const {
    World().Step(frames);
}

void PlayerDriver::Play(double seconds) const {
    // Rounds to the nearest frame at 60 per second: 0.03 s is 1.8 frames, 2.3 after adding 0.5,
    // and so 2.
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) {
        Step();
        // Sleeps at frames 0, 8, 16 and so on: one game second has 8 of these pauses.
        if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool PlayerDriver::StepUntil(const std::function<bool()>& done, int frames) const {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        Step();
    }
    // The last frame may have made it true, so it is asked once more; with zero frames this is the
    // only check.
    return done();
}

bool PlayerDriver::WaitUntil(const std::function<bool()>& done, double seconds) const {
    return vh::test::StepUntil(World(), done, seconds, pace.waiting);
}

void PlayerDriver::Linger(double seconds) const {
    vh::test::StepFor(World(), seconds, pace.lingering);
}

void PlayerDriver::PassRealTime(double seconds) const {
    // The gap is not played as frames: the clock moves in one go and a single step follows.
    World().manualClock()->Advance(seconds);
    Step();
}

engine::GameObject* PlayerDriver::Find(const engine::Component* owner,
                                       std::string_view path) const {
    return owner ? Below(owner->gameObject(), path) : nullptr;
}

bool PlayerDriver::Shown(const engine::Component* owner, std::string_view path) const {
    auto* obj = Find(owner, path);
    return obj && obj->activeInHierarchy();
}

engine::Text* PlayerDriver::TextAt(const engine::Component* owner, std::string_view path) const {
    auto* obj = Find(owner, path);
    return obj ? obj->GetComponent<engine::Text>() : nullptr;
}

BaseGameScene* PlayerDriver::Screen() const {
    auto* sc = SceneController::instance();
    return sc ? sc->CurrentGameScene() : nullptr;
}

std::vector<BaseGameDialog*> PlayerDriver::Dialogs() const {
    auto* s = Screen();
    return s ? s->OpenDialogs() : std::vector<BaseGameDialog*>{};
}

BaseGameDialog* PlayerDriver::TopDialog() const {
    auto* s = Screen();
    return s ? s->GetCurrentDialog() : nullptr;
}

std::string PlayerDriver::TopTitle() const {
    // Top is a dynamic_cast, so a dialog class derived from one of these matches too, and the
    // first match decides.
    if (auto* c = Top<DialogConfirmation>()) return TextOf(c->txtTitle);
    if (auto* y = Top<Dialog2Buttons>()) return TextOf(y->txtTitle);
    if (auto* l = Top<DialogLoading>()) return TextOf(l->txtTitle);
    return "";
}

std::string PlayerDriver::TopContent() const {
    if (auto* c = Top<DialogConfirmation>()) return TextOf(c->txtContent);
    if (auto* y = Top<Dialog2Buttons>()) return TextOf(y->txtContent);
    return "";
}

}  // namespace vh::test
