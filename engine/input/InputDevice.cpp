/*
 * Builds the control trees of the concrete devices and does their frame-start work. Each device
 * constructor adds its controls, gives some of them aliases and usages, and ends with FinishSetup,
 * which records the order in which RefreshAll visits them. BeginFrame clears per-frame amounts and
 * moves touch phases on; it writes stored values, which readers see after the next refresh.
 * Controls that derive from others are added after them, because creation order decides refresh
 * order.
 */
#include "engine/input/InputDevice.h"

#include <algorithm>
#include <limits>

#include "common/Strings.h"
#include "engine/input/ControlAccess.h"
#include "engine/input/ControlPath.h"
#include "engine/input/InputSystem.h"

namespace engine {

const char* ToString(InputDeviceChange change) {
    switch (change) {
        case InputDeviceChange::Added:
            return "Added";
        case InputDeviceChange::Removed:
            return "Removed";
        case InputDeviceChange::Disconnected:
            return "Disconnected";
        case InputDeviceChange::Reconnected:
            return "Reconnected";
        case InputDeviceChange::Enabled:
            return "Enabled";
        case InputDeviceChange::Disabled:
            return "Disabled";
        case InputDeviceChange::UsageChanged:
            return "UsageChanged";
        case InputDeviceChange::ConfigurationChanged:
            return "ConfigurationChanged";
        case InputDeviceChange::SoftReset:
            return "SoftReset";
        case InputDeviceChange::HardReset:
            return "HardReset";
        case InputDeviceChange::Destroyed:
            return "Destroyed";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "?";
}

// ---------------------------------------------------------------- InputDevice

InputDevice::InputDevice(std::string name, std::string layout, bool native)
    : InputControl(std::move(name), std::move(layout), nullptr), native_(native) {
    // Children copy the device pointer from their parent when they are constructed, so it must be
    // set here, before a subclass constructor adds its first control.
    device_ = this;
}

// Takes a snapshot of the tree. A control added after this call would be missing from all_ and
// RefreshAll would not update it.
void InputDevice::FinishSetup() {
    all_.clear();
    CollectPostOrder(all_);
}

void InputDevice::RefreshAll(uint64_t frame) {
    // One pass is enough, because the list puts children before parents and earlier siblings
    // before later ones.
    for (auto* c : all_) c->Refresh(frame);
}

void InputDevice::MakeCurrent() {
    InputSystem::SetCurrent(this);
}

// ---------------------------------------------------------------- Keyboard

Keyboard::Keyboard(std::string name, bool native)
    : InputDevice(std::move(name), "Keyboard", native) {
    // Index 0 is Key::None, which gets no control; keys_[0] stays null and operator[] must not
    // hand it out.
    for (size_t i = 1; i < keys_.size(); ++i)
        keys_[i] = &AddChild<ButtonControl>(std::string(KeyControlName(static_cast<Key>(i))),
                                            std::string("Key"));
    Describe(*keys_[static_cast<size_t>(Key::Escape)], {}, {"Back", "Cancel"});
    Describe(*keys_[static_cast<size_t>(Key::Enter)], {}, {"Submit"});
    // Added after the keys so that it refreshes after them and sees this refresh's values.
    anyKey_ = &AddChild<ButtonControl>("anyKey");
    // The lambda keeps its own copy of the pointer array, so the copy has to be made after the
    // loop has filled it.
    auto keys = keys_;
    ControlAccess::Derive(*anyKey_, [keys] {
        float m = 0;
        // Takes the strongest key, so anyKey stays pressed while one key is released and another
        // is still held, and no new press is stamped for the second key.
        for (size_t i = 1; i < keys.size(); ++i) m = std::max(m, keys[i]->ReadValue());
        return m;
    });
    // Outside the tree: Key::None reads as a key that is never pressed.
    none_ = ControlAccess::DetachedButton("none", this);
    FinishSetup();
}

ButtonControl& Keyboard::operator[](Key key) const {
    auto i = static_cast<size_t>(key);
    // Covers Key::None and anything from Key::Count up. A negative value turns into a huge size_t
    // and ends here too, so the caller gets a valid reference for any argument.
    if (i == 0 || i >= keys_.size()) return *none_;
    return *keys_[i];
}

// ---------------------------------------------------------------- Mouse

Mouse::Mouse(std::string name, bool native) : InputDevice(std::move(name), "Mouse", native) {
    position_ = &AddChild<Vector2Control>("position");
    delta_ = &AddChild<Vector2Control>("delta");
    scroll_ = &AddChild<Vector2Control>("scroll");
    left_ = &AddChild<ButtonControl>("leftButton");
    // The alias lets a path ending in "press" reach the left button, the same name the touchscreen
    // uses for its own press control.
    Describe(*left_, {"press"}, {"PrimaryAction"});
    right_ = &AddChild<ButtonControl>("rightButton");
    Describe(*right_, {}, {"SecondaryAction"});
    middle_ = &AddChild<ButtonControl>("middleButton");
    FinishSetup();
}

ButtonControl& Mouse::button(MouseButton b) const {
    switch (b) {
        case MouseButton::Right:
            return *right_;
        case MouseButton::Middle:
            return *middle_;
        // Left shares this branch with any value outside the enumerators.
        default:
            return *left_;
    }
}

// Motion and scroll are amounts per frame and would repeat if left standing. The position and the
// buttons are states, so they carry over.
void Mouse::BeginFrame() {
    ControlAccess::Store(*delta_, {0, 0});
    ControlAccess::Store(*scroll_, {0, 0});
}

// ---------------------------------------------------------------- Gamepad

Gamepad::Gamepad(std::string name, std::string layout, bool native)
    : InputDevice(std::move(name), std::move(layout), native) {
    // The order is a contract: the named accessors, operator[] and the Describe calls below all
    // use these indexes, such as 6 for the left trigger. Moving an entry means changing all of
    // them.
    static const char* const kNames[12] = {"buttonSouth", "buttonEast",     "buttonWest",
                                           "buttonNorth", "leftShoulder",   "rightShoulder",
                                           "leftTrigger", "rightTrigger",   "start",
                                           "select",      "leftStickPress", "rightStickPress"};
    for (int i = 0; i < 12; ++i) b_[i] = &AddChild<ButtonControl>(kNames[i]);
    // Usages let one path serve several kinds of device: {Submit} is also on the keyboard's Enter
    // key, and {Cancel} on Escape.
    Describe(*b_[0], {"a", "cross"}, {"PrimaryAction", "Submit"});
    Describe(*b_[1], {"b", "circle"}, {"Back", "Cancel"});
    Describe(*b_[2], {"x", "square"}, {"SecondaryAction"});
    Describe(*b_[3], {"y", "triangle"});
    Describe(*b_[8], {}, {"Menu"});
    dpad_ = &AddChild<DpadControl>("dpad");
    Describe(*dpad_, {}, {"Hatswitch"});
    leftStick_ = &AddChild<StickControl>("leftStick");
    Describe(*leftStick_, {}, {"Primary2DMotion"});
    rightStick_ = &AddChild<StickControl>("rightStick");
    Describe(*rightStick_, {}, {"Secondary2DMotion"});
    FinishSetup();
}

ButtonControl& Gamepad::operator[](GamepadButton b) const {
    switch (b) {
        case GamepadButton::South:
            return *b_[0];
        case GamepadButton::East:
            return *b_[1];
        case GamepadButton::West:
            return *b_[2];
        case GamepadButton::North:
            return *b_[3];
        case GamepadButton::LeftShoulder:
            return *b_[4];
        case GamepadButton::RightShoulder:
            return *b_[5];
        case GamepadButton::LeftTrigger:
            return *b_[6];
        case GamepadButton::RightTrigger:
            return *b_[7];
        case GamepadButton::Start:
            return *b_[8];
        case GamepadButton::Select:
            return *b_[9];
        case GamepadButton::LeftStick:
            return *b_[10];
        case GamepadButton::RightStick:
            return *b_[11];
        // The d-pad directions are not among the twelve in b_; they are children of the dpad
        // control.
        case GamepadButton::DpadUp:
            return dpad_->up();
        case GamepadButton::DpadDown:
            return dpad_->down();
        case GamepadButton::DpadLeft:
            return dpad_->left();
        case GamepadButton::DpadRight:
            return dpad_->right();
    }
    // A value outside the enumerators falls back to the south button, so the result is always a
    // valid reference.
    return *b_[0];
}

// ---------------------------------------------------------------- Joystick

Joystick::Joystick(const JoystickDesc& desc) : InputDevice(desc.name, desc.layout, desc.native) {
    trigger_ = &AddChild<ButtonControl>("trigger");
    Describe(*trigger_, {}, {"PrimaryTrigger", "PrimaryAction"});
    // The trigger counts as the first button, which is why the numbered ones start at 2.
    buttons_.push_back(trigger_);
    stick_ = &AddChild<StickControl>("stick");
    Describe(*stick_, {}, {"Primary2DMotion"});
    // Without a hat switch hat_ stays null, and hat() returns that null to the caller.
    if (desc.hat) {
        hat_ = &AddChild<DpadControl>("hat");
        Describe(*hat_, {}, {"Hatswitch"});
    }
    auto addButton = [this](const std::string& n) {
        // The lookup covers the whole set of children made so far, so an extra button can't take
        // the name of the trigger, the stick or the hat either.
        if (n.empty() || GetChildControl(n)) return;  // no duplicates, no empty names
        buttons_.push_back(&AddChild<ButtonControl>(n));
    };
    // A buttonCount of 3 gives button2, button3 and button4. These come before the extra names, so
    // an extra "button3" would then be dropped as a duplicate.
    for (int i = 0; i < desc.buttonCount; ++i) addButton("button" + std::to_string(i + 2));
    // Names with path characters are skipped: addButton passes the name to GetChildControl, which
    // parses it as a path, and such a button could not be addressed by its plain name.
    for (auto& n : desc.extraButtons)
        if (n.find_first_of("/*{}<>") == std::string::npos) addButton(n);
    FinishSetup();
}

// Searches only the trigger, numbered and extra buttons, ignoring case. The directions of the
// stick and the hat are not in this list.
ButtonControl* Joystick::button(std::string_view name) const {
    for (auto* b : buttons_)
        if (common::EqualsNoCase(b->name(), name)) return b;
    return nullptr;
}

// ---------------------------------------------------------------- Touchscreen

Touchscreen::Touchscreen(std::string name, bool native)
    : InputDevice(std::move(name), "Touchscreen", native) {
    primary_ = &AddChild<TouchControl>("primaryTouch");
    for (int i = 0; i < kMaxTouches; ++i)
        touches_[i] = &AddChild<TouchControl>("touch" + std::to_string(i));
    position_ = &AddChild<Vector2Control>("position");
    press_ = &AddChild<ButtonControl>("press");
    Describe(*press_, {}, {"PrimaryAction"});
    FinishSetup();
}

// A freed slot keeps its old touchId, so the phase has to be checked as well. A touch that ended
// this frame is still found until BeginFrame frees its slot.
TouchControl* Touchscreen::FindTouch(int touchId) const {
    for (auto* t : touches_)
        if (t->phase() != TouchPhase::None && t->touchId() == touchId) return t;
    return nullptr;
}

// Phase, id, tap count and pressure are read live, while the vectors are the values from the last
// refresh.
std::vector<Touch> Touchscreen::activeTouches() const {
    std::vector<Touch> out;
    for (auto* t : touches_) {
        if (t->phase() == TouchPhase::None) continue;
        Touch c;
        c.touchId = t->touchId();
        c.phase = t->phase();
        c.position = t->position().ReadValue();
        c.delta = t->delta().ReadValue();
        c.startPosition = t->startPosition().ReadValue();
        c.tapCount = t->tapCount();
        c.startTime = t->startTime();
        c.pressure = t->pressure();
        c.maximumPossiblePressure = t->maximumPossiblePressure();
        out.push_back(c);
    }
    return out;
}

// Counts used slots, including touches that ended or were canceled this frame; pressedCount leaves
// those out. With one finger down and one just lifted, this gives 2 and pressedCount gives 1.
int Touchscreen::touchCount() const {
    int n = 0;
    for (auto* t : touches_) n += t->phase() != TouchPhase::None;
    return n;
}

int Touchscreen::pressedCount() const {
    int n = 0;
    for (auto* t : touches_) n += t->isInProgress();
    return n;
}

// Moves each touch one step on. An ended touch was visible for its frame and now frees its slot,
// and one that began or moved becomes Stationary until something changes its phase again.
void Touchscreen::BeginFrame() {
    for (auto* t : touches_) {
        auto& phase = ControlAccess::Phase(*t);
        switch (phase) {
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                phase = TouchPhase::None;
                ControlAccess::TapCount(*t) = 0;
                break;
            case TouchPhase::Began:
            case TouchPhase::Moved:
                phase = TouchPhase::Stationary;
                break;
            default:
                break;
        }
        // Done for every slot, whatever its phase, so motion from the last frame isn't reported
        // twice.
        ControlAccess::Store(t->delta(), {0, 0});
    }
    // Must come after the loop, so that a touch freed above can no longer be chosen and the next
    // earliest finger takes over.
    SyncPrimary();
}

// Chooses the used slot with the earliest start time: with slot 0 started at 5.0 and slot 1 at
// 3.2, slot 1 wins. On equal times the lower slot stays, because the comparison is strict.
void Touchscreen::SyncPrimary() {
    TouchControl* best = nullptr;
    for (auto* t : touches_)
        if (t->phase() != TouchPhase::None && (!best || t->startTime() < best->startTime()))
            best = t;
    if (best) {
        ControlAccess::CopyTouch(*primary_, *best);
    } else {
        // With no touch left, the primary goes to rest but its position is not cleared, so the
        // screen's position keeps the last spot touched.
        ControlAccess::Phase(*primary_) = TouchPhase::None;
        ControlAccess::TapCount(*primary_) = 0;
        ControlAccess::SetStored(primary_->press(), 0);
        ControlAccess::Store(primary_->delta(), {0, 0});
        ControlAccess::SetStored(*primary_, 0);
    }
    // Uses the stored side of the primary touch, because what was just written to it doesn't reach
    // ReadValue() before the next refresh.
    auto& pos = primary_->position();
    ControlAccess::Store(*position_, {pos.x().stored(), pos.y().stored()});
    ControlAccess::SetStored(*press_, primary_->press().stored());
}

}  // namespace engine
