/*
 * Tests on-screen touch controls from the finger to the game's key flags. Simulated pointer events
 * go through the EventSystem to a d-pad or button control, which updates its own state and sprites
 * at once. The virtual gamepad and PlayControllerEvents are read after a Step(), since they follow
 * on a frame. Controls start disabled and the manager sets them up when it is enabled, so a test
 * places its controls first and creates or re-enables the manager afterwards. Other tests cover
 * the manager's static state: whether controls may be enabled, which events that raises, and which
 * connected devices leave touch in use.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/gfx/Renderer.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "input/DPadControl.h"
#include "input/PlayControllerEvents.h"
#include "input/TouchButtonControl.h"
#include "input/TouchControlManager.h"
#include "tests/input/InputFixture.h"

using namespace engine;
using GB = PlayControllerEvents::GamepadButton;

namespace {

// Holds the scene the tests share, but deliberately no TouchControlManager: each test that needs
// one calls Manager() at the moment its controls should be set up.
class TouchControlsTest : public input_test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        for (int i = 0; i < 9; ++i) dirSprites[i] = MakeSprite("dir" + std::to_string(i));
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        playEvents = GameObject::Create("PlayEvents")->AddComponent<PlayControllerEvents>();
        canvas = GameObject::Create("Controls");
        canvas->AddComponent<Canvas>();
        // SetControlEnabled(true) is refused without a touchscreen, so the fixture supplies one.
        // The pointer is kept so that a test can remove the device again.
        screen = InputSystem::AddTouchscreen();
        Step();
    }
    void TearDown() override {
        // The tests' listeners count into their own locals: none may run once a test body has
        // returned (the world's end destroys the manager, which raises OnRemove).
        TouchControlManager::OnRemove.RemoveAllListeners();
        TouchControlManager::OnButtonLayoutStatusChanged.RemoveAllListeners();
        InputTest::TearDown();
    }

    // A control placed as a template would have it: disabled until the manager sets it up.
    template <class T>
    T* Control(const std::string& name, Vector2 pos, Vector2 size) {
        auto* go = GameObject::Create(name, canvas);
        // The object is inactive while the component is added, so SetEnabled(false) takes effect
        // before activation and the control wakes disabled.
        go->SetActive(false);
        go->rect().sizeDelta = size;
        go->rect().anchoredPosition = pos;
        auto* c = go->AddComponent<T>();
        c->SetEnabled(false);
        go->SetActive(true);
        return c;
    }
    DPadControl* DPad() {
        auto* d = Control<DPadControl>("dpad", {-600, -300}, {300, 300});
        d->_controlPath = "<Gamepad>/dpad";
        // The touch circle follows this size, not the 300-unit rect. Half of 200 gives a radius of
        // 100, so a touch at offset (90, 90), about 127 from the centre, is refused although the
        // rect contains it.
        d->_dPadRing._size = {200, 200};
        d->_dPadRing._idleSprite = MakeSprite("ring");
        d->_dPadRing._dPadStateSprite = dirSprites;
        d->_dPadKnob._size = {80, 80};
        return d;
    }
    TouchButtonControl* Button() {
        auto* b = Control<TouchButtonControl>("btn_a", {600, -300}, {120, 120});
        b->_controlPath = "<Gamepad>/buttonWest";
        b->_buttonSprites._size = {100, 100};
        b->_buttonSprites._idleSprite = MakeSprite("idle");
        b->_buttonSprites._pressedSprite = MakeSprite("pressed");
        return b;
    }
    // Creating the manager enables it, and that sets up the controls already registered. Call this
    // after DPad() or Button().
    TouchControlManager* Manager() {
        return GameObject::Create("Manager")->AddComponent<TouchControlManager>();
    }

    // Control centres in screen coordinates: the canvas centre (960, 540) plus the anchored
    // position given to Control(). The d-pad is therefore at (360, 240) and the button at (1560,
    // 240). Change these together with the positions in DPad() and Button().
    static constexpr Vector2 kDpadCentre{960 - 600, 540 - 300};
    static constexpr Vector2 kButtonCentre{960 + 600, 540 - 300};

    std::array<std::shared_ptr<Sprite>, 9> dirSprites;
    EventSystem* events = nullptr;
    PlayControllerEvents* playEvents = nullptr;
    GameObject* canvas = nullptr;
    Touchscreen* screen = nullptr;
};

TEST_F(TouchControlsTest, ControlEnabledAcceptsTrueOnlyWhereControlsMayShow) {
    std::vector<bool> raised;
    TouchControlManager::OnButtonLayoutStatusChanged.AddListener(
        [&](bool v) { raised.push_back(v); });

    // A refused true raises no event, which is why the list checked below holds only the false
    // that follows.
    TouchControlManager::SetControlEnabled(true);  // the screen does not allow them
    EXPECT_FALSE(TouchControlManager::ControlEnabled());
    TouchControlManager::SetControlEnabled(false);  // unchanged, raised all the same
    EXPECT_EQ(raised, std::vector<bool>{false});

    TouchControlManager::SetCanShowControl(true);
    TouchControlManager::SetControlEnabled(true);
    EXPECT_TRUE(TouchControlManager::ControlEnabled());
    TouchControlManager::SetControlEnabled(true);
    // Setting true twice raises twice, while SetCanShowControl adds no entry. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(raised, (std::vector<bool>{false, true, true}));

    // A dialog opening: the screen no longer allows them, and true is refused until it does.
    TouchControlManager::canShowControl = false;
    // This false raises the fourth event. The count then stays at four through both later
    // refusals.
    TouchControlManager::SetControlEnabled(false);
    TouchControlManager::SetControlEnabled(true);
    EXPECT_FALSE(TouchControlManager::ControlEnabled());
    EXPECT_EQ(raised.size(), 4u);

    // No touchscreen: refused even where the screen allows them.
    InputSystem::RemoveDevice(screen);
    Step();
    TouchControlManager::canShowControl = true;
    TouchControlManager::SetControlEnabled(true);
    EXPECT_FALSE(TouchControlManager::ControlEnabled());
    EXPECT_EQ(raised.size(), 4u);
}

TEST_F(TouchControlsTest, EnablingTheManagerSetsUpRegisteredControlsOnce) {
    std::vector<bool> raised;
    TouchControlManager::OnButtonLayoutStatusChanged.AddListener(
        [&](bool v) { raised.push_back(v); });
    auto* empty = Manager();
    EXPECT_FALSE(TouchControlManager::ControlEnabled()) << "nothing registered: nothing changes";
    empty->SetEnabled(false);

    auto* button = Button();
    EXPECT_FALSE(button->enabled());
    EXPECT_EQ(button->ButtonSprites().spriteObject(), nullptr);
    int removed = 0;
    // Added after the manager's first disable, so that one is not counted. The enable, disable and
    // enable that follow must raise OnRemove once in total.
    TouchControlManager::OnRemove.AddListener([&] { ++removed; });
    empty->SetEnabled(true);
    EXPECT_TRUE(TouchControlManager::ControlEnabled());
    EXPECT_TRUE(raised.empty()) << "set-up enables without the event";
    EXPECT_TRUE(button->enabled());
    auto* visual = button->ButtonSprites().spriteObject();
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(visual->name(), "Button");
    EXPECT_EQ(button->ButtonSprites().spriteRenderer()->sortingOrder, 1000);
    EXPECT_EQ(button->ButtonSprites().spriteRenderer()->sprite->name, "idle");

    empty->SetEnabled(false);
    empty->SetEnabled(true);
    // The visual is a child of the control's object, so a repeated set-up would show here as a
    // second child.
    EXPECT_EQ(button->gameObject()->children().size(), 1u) << "set up once";
    EXPECT_EQ(removed, 1);
}

TEST_F(TouchControlsTest, DpadDirectionsFromTouchesWithDeadZone) {
    auto* dpad = DPad();
    Manager();
    ASSERT_EQ(dpad->DPadRing().spriteObject()->name(), "DpadRing");
    ASSERT_EQ(dpad->DPadKnob().spriteObject()->name(), "DpadKnod");
    EXPECT_EQ(dpad->DPadKnob().spriteRenderer()->sortingOrder, 2000);
    Step();

    struct Case {
        Vector2 offset;
        Vector2 direction;
        // Index into dirSprites, laid out in rows from up to down and left to right: (1 - y) * 3 +
        // (x + 1). For direction (0, -1) that is 2 * 3 + 1 = 7, and the centre (0, 0) is 4.
        int sprite;
        GB flag;
    };
    // Each axis is cut on its own at 20 units and then reduced to its sign. Offset (-21, -20)
    // gives (-1, 0): x is just past the limit and y is exactly on it. For diagonals only the
    // horizontal flag is checked.
    const std::vector<Case> cases = {
        {{15, -30}, {0, -1}, 7, GB::DPadDown},
        {{20, 0}, {0, 0}, 4, GB::None},  // the dead zone includes its ends
        {{-25, 25}, {-1, 1}, 0, GB::DPadLeft},
        {{-21, -20}, {-1, 0}, 3, GB::DPadLeft},
        {{40, 40}, {1, 1}, 2, GB::DPadRight},  // diagonals are not normalised
    };
    for (auto& c : cases) {
        events->PointerDown(kDpadCentre + c.offset, 1);
        EXPECT_TRUE(dpad->isPressed());
        EXPECT_EQ(dpad->direction(), c.direction) << c.offset.x << "," << c.offset.y;
        EXPECT_EQ(dpad->DPadRing().spriteRenderer()->sprite, dirSprites[c.sprite]) << c.sprite;
        Step();
        EXPECT_EQ(Gamepad::current()->dpad().ReadVector2(), c.direction);
        if (c.flag != GB::None) {
            EXPECT_TRUE(playEvents->isKeyDown(c.flag));
        }
        // Lifting and stepping returns the pad to rest, so no direction carries over into the next
        // case.
        events->PointerUp(kDpadCentre + c.offset, 1);
        Step();
    }

    // The knob follows the dead-zoned offset, at most _rangeOfKnod from the centre.
    events->PointerDown(kDpadCentre + Vector2{15, -30}, 1);
    EXPECT_NEAR(dpad->DPadKnob().LocalPosition().x, 0, 1e-6);
    EXPECT_NEAR(dpad->DPadKnob().LocalPosition().y, -0.2, 1e-6);
    // Dragging far outside the ring keeps steering; lifting anywhere recentres.
    events->PointerMove(kDpadCentre + Vector2{500, 0}, 1);
    EXPECT_EQ(dpad->direction(), (Vector2{1, 0}));
    Step();
    EXPECT_TRUE(playEvents->isKeyDown(GB::DPadRight));
    events->PointerUp({1800, 1000}, 1);
    EXPECT_EQ(dpad->direction(), (Vector2{0, 0}));
    EXPECT_EQ(dpad->DPadKnob().LocalPosition(), (Vector3{0, 0, 0}));
    EXPECT_EQ(dpad->DPadRing().spriteRenderer()->sprite->name, "ring");
    Step();
    EXPECT_FALSE(playEvents->anyKeyDown());
}

TEST_F(TouchControlsTest, DpadTouchOutsideItsCircleStillLiftsTheDirection) {
    auto* dpad = DPad();
    Manager();
    events->PointerDown(kDpadCentre + Vector2{0, 60}, 1);
    Step();
    ASSERT_TRUE(playEvents->isKeyDown(GB::DPadUp));
    // A second finger in the ring's corner: outside its circle, so no press, but its lift
    // still sends the rest value.
    events->PointerDown(kDpadCentre + Vector2{90, 90}, 2);
    EXPECT_EQ(dpad->direction(), (Vector2{0, 1}));
    // Finger 1 is still down at this point, yet the key must clear: the lift of finger 2 alone
    // resets the shared direction.
    events->PointerUp(kDpadCentre + Vector2{90, 90}, 2);
    Step();
    EXPECT_FALSE(playEvents->isKeyDown(GB::DPadUp));
    EXPECT_EQ(dpad->DPadRing().currentState(), SpritesRender::State::Idle);
    dpad->OnTouchDown(nullptr);  // refused, no crash
    dpad->OnDrag(static_cast<const PointerEventData*>(nullptr));
}

TEST_F(TouchControlsTest, ButtonPressesOnlyInsideItsCircleAndHoldsWhenSlidOff) {
    auto* button = Button();
    Manager();
    Step();
    auto* pad = Gamepad::current();
    ASSERT_TRUE(pad);
    // The current pad must be the virtual one, so that the buttonWest readings below can come only
    // from the touch control.
    ASSERT_FALSE(pad->native());

    events->PointerDown(kButtonCentre + Vector2{45, 45}, 2);  // in its square, outside its circle
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(button->ButtonSprites().currentState(), SpritesRender::State::Idle);
    events->PointerUp(kButtonCentre + Vector2{45, 45}, 2);

    // About 42 from the centre, inside the radius of 50 that the 100-unit sprite gives. The
    // earlier touch at (45, 45) was about 64 away.
    events->PointerDown(kButtonCentre + Vector2{30, -30}, 1);
    EXPECT_EQ(button->ButtonSprites().spriteRenderer()->sprite->name, "pressed");
    Step();
    EXPECT_TRUE(pad->buttonWest().isPressed());
    EXPECT_TRUE(playEvents->isKeyDown(GB::X));
    events->PointerMove({100, 900}, 1);  // slides off
    Step();
    // Still pressed although the finger is far away: the circle is tested on touch down, and only
    // the lift releases the button.
    EXPECT_TRUE(pad->buttonWest().isPressed());
    events->PointerUp({100, 900}, 1);
    Step();
    EXPECT_FALSE(pad->buttonWest().isPressed());
    EXPECT_EQ(button->ButtonSprites().spriteRenderer()->sprite->name, "idle");
}

JoystickDesc Stick(const char* name, bool native) {
    JoystickDesc d;
    d.name = name;
    d.native = native;
    return d;
}

TEST_F(TouchControlsTest, TouchIsInUseUnlessAPhysicalControllerIsCurrent) {
    struct Case {
        const char* what;
        std::function<void()> add;
        bool touch;
    };
    // A native device turns touch off, except a joystick with a generic name such as
    // "AndroidJoystick 2". That case and "Flight Stick" differ only in name, so the name decides
    // between them. Non-native devices leave touch in use.
    const std::vector<Case> cases = {
        {"no devices", [] {}, true},
        {"native pad", [] { InputSystem::AddGamepad("Pad"); }, false},
        {"virtual pad", [] { InputSystem::AddGamepad("OnScreen", "Gamepad", false); }, true},
        {"generic joystick", [] { InputSystem::AddJoystick(Stick("AndroidJoystick 2", true)); },
         true},
        {"flight stick", [] { InputSystem::AddJoystick(Stick("Flight Stick", true)); }, false},
        {"virtual joystick", [] { InputSystem::AddJoystick(Stick("Stick", false)); }, true},
    };
    for (auto& c : cases) {
        // Clears the devices of the previous case, and the fixture's touchscreen too, so each
        // answer depends only on what the case adds.
        InputSystem::ResetForTesting();
        c.add();
        Step();
        EXPECT_EQ(TouchControlManager::IsUseTouchControl(), c.touch) << c.what;
    }
}

}  // namespace
