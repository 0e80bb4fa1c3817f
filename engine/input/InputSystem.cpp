/*
 * Turns outside input into device state that the game can read, one frame step at a time. The
 * feeding calls wrap their arguments in closures and put them on a locked queue; Update, run from
 * an early hook of the attached world, starts a new frame on the enabled devices and then runs
 * those closures in order. A value event stores into its control, makes its device the current one
 * of its kind, refreshes the device and evaluates the enabled actions before the next event is
 * applied. Devices, paths, actions and on-screen controls share a single State, which is emptied
 * when the attached world's token dies. Devices stay allocated until that reset, so the raw
 * pointers held by queued closures stay valid after a removal.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "common/Strings.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/ControlAccess.h"
#include "engine/input/ControlPath.h"
#include "engine/input/Haptics.h"
#include "engine/input/InputAction.h"
#include "engine/input/UIActions.h"

namespace engine {

namespace {
// What ApplyTouch is asked to do. The header declares that parameter as a plain int, so these
// values can stay local to this file.
enum TouchKind { kTouchDown, kTouchMove, kTouchUp, kTouchCancel };
}

// Everything the input system remembers between calls. The mutex covers the queue alone; the other
// members are read and written without a lock, so they belong to the main thread.
struct InputSystem::State {
    std::mutex mutex;
    std::vector<std::function<void()>> queue;  // guarded by mutex

    std::vector<std::unique_ptr<InputDevice>> owned;  // every device made in this run
    // Devices that have joined, in the order they joined. A new device is in owned at once but
    // gets here only when its Added event is applied.
    std::vector<InputDevice*> devices;
    // Devices taken out by Disconnected. Reconnected works only for a device found here, so one
    // that was Removed has to come back through Added.
    std::vector<InputDevice*> disconnected;
    Keyboard* keyboard = nullptr;
    Mouse* mouse = nullptr;
    Gamepad* gamepad = nullptr;
    Joystick* joystick = nullptr;
    Touchscreen* touchscreen = nullptr;
    int nextDeviceId = 1;
    // Grows whenever a device is listed, unlisted, enabled or disabled, and on a reset, so that
    // controls looked up under an older number can be recognised as stale. A soft or hard reset of
    // a device leaves it alone.
    uint64_t generation = 1;

    // The vector keeps the order in which actions were enabled and the set answers membership
    // quickly. Both hold the same actions, so change them together through RegisterEnabled and
    // UnregisterEnabled.
    std::vector<InputAction*> enabled;
    std::unordered_set<InputAction*> enabledSet;

    std::unordered_map<std::string, std::string> layouts;  // lower-case name -> base

    // One shared on-screen device and the number of controls holding it. The entry goes when users
    // falls to zero.
    struct Virtual {
        std::string layout;  // lower case
        InputDevice* device;
        int users;
    };
    std::vector<Virtual> virtuals;

    // Weak on purpose: the world's hook holds the owning reference. A strong one here would keep
    // the token alive after its world and the reset would not run.
    std::weak_ptr<AttachToken> token;
    bool updating = false;

    State() {
        for (auto [n, b] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Gamepad", ""},
                 {"XInputController", "Gamepad"},
                 {"Joystick", ""},
                 {"Keyboard", ""},
                 {"Pointer", ""},
                 {"Mouse", "Pointer"},
                 {"Touchscreen", "Pointer"}})
            layouts[common::Lower(n)] = b;
    }
};

// Lives in the world's hook; when the world goes, so does the token, and the run's input
// state with it.
struct InputSystem::AttachToken {
    World* world = nullptr;
    ~AttachToken() { InputSystem::ResetState(); }
};

InputSystem::State& InputSystem::S() {
    // Never destroyed: a world ending during process exit still resets through it.
    static State* s = new State;
    return *s;
}

// ---------------------------------------------------------------- attaching and the frame step

void InputSystem::Attach(World& world) {
    // Attaching again to the same live world does nothing, so callers may do it freely. Attaching
    // to another world replaces the token, and from then on the earlier hook fails its comparison
    // and no longer steps the input.
    auto& s = S();
    if (auto t = s.token.lock(); t && t->world == &world) return;
    auto token = std::make_shared<AttachToken>();
    token->world = &world;
    s.token = token;
    // The closure owns the token, so destroying the world's hook is what destroys the token and
    // resets the state.
    world.AddHook(World::Phase::Early, [token] {
        if (S().token.lock() == token) Update();
    });
}

// With no current world this does nothing. Events can still be queued then, and they wait until a
// world is attached or Update is called directly.
void InputSystem::EnsureAttached() {
    if (World* w = World::Current()) Attach(*w);
}

// Attaches before taking the lock and holds the lock just for the push. The closure runs later,
// inside Update, so it must own copies of whatever it needs.
void InputSystem::Queue(std::function<void()> fn) {
    EnsureAttached();
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.queue.push_back(std::move(fn));
}

size_t InputSystem::queuedEventCount() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.queue.size();
}

// Runs one frame step: first the devices roll over to the new frame, then the actions see that
// rollover, and last the queued events are applied one by one. A call made from inside a callback
// returns at once, because a nested step would start the frame twice.
void InputSystem::Update() {
    auto& s = S();
    if (s.updating) return;
    s.updating = true;
    uint64_t frame = Time::frameCount();
    // Iterates over a copy so that a change to the device list during the loop cannot invalidate
    // the iteration.
    for (auto* d : std::vector<InputDevice*>(s.devices)) {
        if (!d->enabled_) continue;
        d->BeginFrame();
        d->RefreshAll(frame);
    }
    // Evaluated even when nothing is queued, so actions notice a new frame in which no input
    // arrived.
    EvaluateActions();
    std::vector<std::function<void()>> batch;
    {
        // The swap empties the queue under the lock, and the events then run without it. Running
        // them while locked would deadlock as soon as a callback queued something, since the mutex
        // is not recursive.
        std::lock_guard lock(s.mutex);
        batch.swap(s.queue);
    }
    // Events queued by callbacks below wait for the next frame.
    for (auto& fn : batch) fn();
    s.updating = false;
}

// Called after every single store instead of once per frame. A press and a release queued for the
// same frame are therefore both seen by the actions, as two separate steps.
void InputSystem::AfterInput(InputDevice* device) {
    device->RefreshAll(Time::frameCount());
    EvaluateActions();
}

void InputSystem::ResetForTesting() {
    ResetState();
}

// Puts the state back to that of a fresh start, apart from registered layouts, the enabled actions
// and the growing generation. The order matters: queued closures and device lists hold raw
// pointers, so they are cleared before owned frees the devices.
void InputSystem::ResetState() {
    auto& s = S();
    {
        std::lock_guard lock(s.mutex);
        s.queue.clear();
    }
    UIActions::Reset();
    Haptics::Reset();
    Touchscreen::pressureSupported = false;
    s.devices.clear();
    s.disconnected.clear();
    s.virtuals.clear();
    s.keyboard = nullptr;
    s.mouse = nullptr;
    s.gamepad = nullptr;
    s.joystick = nullptr;
    s.touchscreen = nullptr;
    // Raised while the device list is already empty, so a control lookup made by the actions below
    // finds nothing left to hold on to.
    ++s.generation;
    // Actions outlive the run's devices: let go of their controls before the devices go.
    for (auto* a : std::vector<InputAction*>(s.enabled)) {
        a->Resolve(true);
        a->phase_ = InputActionPhase::Waiting;
        a->pressed_ = false;
        a->value_ = {};
        a->active_ = nullptr;
    }
    s.owned.clear();
    s.nextDeviceId = 1;
    onDeviceChange.RemoveAllListeners();
    s.updating = false;
}

uint64_t InputSystem::generation() {
    return S().generation;
}

// Enabling twice is harmless: the set refuses the duplicate and the vector is left as it is, so an
// action is evaluated once per pass.
void InputSystem::RegisterEnabled(InputAction* action) {
    auto& s = S();
    if (s.enabledSet.insert(action).second) s.enabled.push_back(action);
}

void InputSystem::UnregisterEnabled(InputAction* action) {
    auto& s = S();
    if (s.enabledSet.erase(action)) std::erase(s.enabled, action);
}

void InputSystem::EvaluateActions() {
    auto& s = S();
    // Walks a copy because callbacks may enable or disable actions. One enabled during the pass is
    // not in the copy and waits for the next pass.
    for (auto* a : std::vector<InputAction*>(s.enabled))
        if (s.enabledSet.count(a)) a->Evaluate();  // a callback may disable or delete others
}

// ---------------------------------------------------------------- devices

const std::vector<InputDevice*>& InputSystem::devices() {
    return S().devices;
}

InputDevice* InputSystem::GetDevice(std::string_view name) {
    for (auto* d : S().devices)
        if (common::EqualsNoCase(d->name(), name)) return d;
    return nullptr;
}

// Null until a keyboard has joined through the queue. The same holds for the other kinds below.
Keyboard* Keyboard::current() {
    return InputSystem::S().keyboard;
}
Mouse* Mouse::current() {
    return InputSystem::S().mouse;
}
Gamepad* Gamepad::current() {
    return InputSystem::S().gamepad;
}
Joystick* Joystick::current() {
    return InputSystem::S().joystick;
}
Touchscreen* Touchscreen::current() {
    return InputSystem::S().touchscreen;
}

std::vector<Gamepad*> Gamepad::all() {
    std::vector<Gamepad*> out;
    for (auto* d : InputSystem::S().devices)
        if (auto* g = dynamic_cast<Gamepad*>(d)) out.push_back(g);
    return out;
}

// The device that joined, was enabled or delivered input last becomes the current one of its kind.
// Devices that are unlisted or disabled are ignored, so they cannot take over.
void InputSystem::SetCurrent(InputDevice* d) {
    auto& s = S();
    if (!d || !d->added_ || !d->enabled_) return;
    if (auto* k = dynamic_cast<Keyboard*>(d)) s.keyboard = k;
    if (auto* m = dynamic_cast<Mouse*>(d)) s.mouse = m;
    if (auto* g = dynamic_cast<Gamepad*>(d)) s.gamepad = g;
    if (auto* j = dynamic_cast<Joystick*>(d)) s.joystick = j;
    if (auto* t = dynamic_cast<Touchscreen*>(d)) s.touchscreen = t;
}

namespace {
// Acts only when the departing device was the current one. With A, B and C listed and C leaving, B
// takes over if it is enabled, otherwise A, otherwise the slot becomes null.
template <class T>
void Replace(T*& current, InputDevice* gone, const std::vector<InputDevice*>& devices) {
    if (current != gone) return;
    current = nullptr;
    for (auto* d : devices)
        if (auto* t = dynamic_cast<T*>(d); t && d->enabled()) current = t;  // the latest listed
}
}  // namespace

// Call this after the device has left the list or been marked disabled; before that, the search
// could pick the same device again.
void InputSystem::ChooseCurrentAfterRemoval(InputDevice* d) {
    auto& s = S();
    Replace(s.keyboard, d, s.devices);
    Replace(s.mouse, d, s.devices);
    Replace(s.gamepad, d, s.devices);
    Replace(s.joystick, d, s.devices);
    Replace(s.touchscreen, d, s.devices);
}

// Takes ownership, numbers the device and queues its Added event. The returned pointer can be
// scripted at once and stays valid until the state is reset, even if the device is removed
// earlier.
InputDevice* InputSystem::AddDeviceObject(std::unique_ptr<InputDevice> device) {
    auto& s = S();
    InputDevice* raw = device.get();
    raw->deviceId_ = s.nextDeviceId++;
    s.owned.push_back(std::move(device));
    QueueDeviceChange(raw, InputDeviceChange::Added);
    return raw;
}

Keyboard* InputSystem::AddKeyboard(std::string name, bool native) {
    EnsureAttached();
    return static_cast<Keyboard*>(
        AddDeviceObject(std::unique_ptr<Keyboard>(new Keyboard(std::move(name), native))));
}
Mouse* InputSystem::AddMouse(std::string name, bool native) {
    EnsureAttached();
    return static_cast<Mouse*>(
        AddDeviceObject(std::unique_ptr<Mouse>(new Mouse(std::move(name), native))));
}
Touchscreen* InputSystem::AddTouchscreen(std::string name, bool native) {
    EnsureAttached();
    return static_cast<Touchscreen*>(
        AddDeviceObject(std::unique_ptr<Touchscreen>(new Touchscreen(std::move(name), native))));
}
Gamepad* InputSystem::AddGamepad(std::string name, std::string layout, bool native) {
    EnsureAttached();
    if (layout.empty()) layout = "Gamepad";
    return static_cast<Gamepad*>(AddDeviceObject(
        std::unique_ptr<Gamepad>(new Gamepad(std::move(name), std::move(layout), native))));
}
Joystick* InputSystem::AddJoystick(const JoystickDesc& desc) {
    EnsureAttached();
    JoystickDesc d = desc;
    if (d.layout.empty()) d.layout = "Joystick";
    return static_cast<Joystick*>(AddDeviceObject(std::unique_ptr<Joystick>(new Joystick(d))));
}

void InputSystem::RemoveDevice(InputDevice* device) {
    QueueDeviceChange(device, InputDeviceChange::Removed);
}

void InputSystem::QueueDeviceChange(InputDevice* device, InputDeviceChange change) {
    if (!device) return;
    Queue([device, change] { ApplyDeviceChange(device, change); });
}

// Applies one change in the frame step. A change that does not fit the device's present state,
// such as Enabled on an enabled device, returns early, so listeners hear only of changes that took
// effect.
void InputSystem::ApplyDeviceChange(InputDevice* d, InputDeviceChange change) {
    auto& s = S();
    uint64_t frame = Time::frameCount();
    // Puts the device at rest: controls reset, touch slots freed and the tap chain forgotten, so
    // the next touch counts as tap one. The refresh at the end lets the actions evaluated
    // afterwards see released controls.
    auto rest = [&] {
        ControlAccess::Reset(*d);
        if (auto* t = dynamic_cast<Touchscreen*>(d)) {
            for (auto* touch : t->touches()) {
                ControlAccess::Phase(*touch) = TouchPhase::None;
                ControlAccess::TapCount(*touch) = 0;
            }
            t->lastTap_ = {};
            t->SyncPrimary();
        }
        d->RefreshAll(frame);
    };
    switch (change) {
        case InputDeviceChange::Added:
        case InputDeviceChange::Reconnected: {
            if (d->added_) return;
            // Erased for Added as well, so a disconnected device that is added again does not
            // remain in both lists.
            bool wasDisconnected = std::erase(s.disconnected, d) > 0;
            if (change == InputDeviceChange::Reconnected && !wasDisconnected) return;
            d->added_ = true;
            d->enabled_ = true;
            s.devices.push_back(d);
            ++s.generation;
            SetCurrent(d);
            EvaluateActions();
            break;
        }
        case InputDeviceChange::Removed:
        case InputDeviceChange::Disconnected:
            if (!d->added_) return;
            d->added_ = false;
            std::erase(s.devices, d);
            if (change == InputDeviceChange::Disconnected) s.disconnected.push_back(d);
            rest();
            ++s.generation;
            ChooseCurrentAfterRemoval(d);
            EvaluateActions();
            break;
        case InputDeviceChange::Enabled:
            if (!d->added_ || d->enabled_) return;
            d->enabled_ = true;
            ++s.generation;
            SetCurrent(d);
            EvaluateActions();
            break;
        case InputDeviceChange::Disabled:
            if (!d->added_ || !d->enabled_) return;
            rest();
            // A disabled device stays in devices(), but FindControls skips it and value events for
            // it are dropped.
            d->enabled_ = false;
            ++s.generation;
            ChooseCurrentAfterRemoval(d);
            EvaluateActions();
            break;
        case InputDeviceChange::SoftReset:
        case InputDeviceChange::HardReset:
            if (!d->added_) return;
            rest();
            EvaluateActions();
            break;
        // Other kinds of change alter nothing here and are simply passed on to listeners, provided
        // the device is listed.
        default:
            if (!d->added_) return;
            break;
    }
    // Comes last, so listeners already see the new device list, current devices and action states.
    onDeviceChange.Invoke(d, change);
}

// ---------------------------------------------------------------- layouts and paths

void InputSystem::RegisterLayout(std::string name, std::string baseLayout) {
    // An existing name gets the new base, whatever its letter case. An empty base makes the layout
    // a root.
    if (name.empty()) return;
    S().layouts[common::Lower(name)] = std::move(baseLayout);
}

// Follows the base names upwards. For XInputController against Gamepad, the first comparison
// fails, the table gives Gamepad, and the second succeeds. A name missing from the table matches
// only itself, and an empty one matches nothing.
bool InputSystem::IsLayoutOrDerived(std::string_view layout, std::string_view base) {
    auto& layouts = S().layouts;
    std::string cur(layout);
    for (int depth = 0; depth < 16 && !cur.empty(); ++depth) {  // bounded: a cycle ends the walk
        if (common::EqualsNoCase(cur, base)) return true;
        auto it = layouts.find(common::Lower(cur));
        if (it == layouts.end()) return false;
        cur = it->second;
    }
    return false;
}

namespace {
// The layout a device's class stands for, for devices made with a layout of their own.
const char* ClassLayout(const InputDevice& d) {
    if (dynamic_cast<const Gamepad*>(&d)) return "Gamepad";
    if (dynamic_cast<const Joystick*>(&d)) return "Joystick";
    if (dynamic_cast<const Keyboard*>(&d)) return "Keyboard";
    if (dynamic_cast<const Mouse*>(&d)) return "Mouse";
    if (dynamic_cast<const Touchscreen*>(&d)) return "Touchscreen";
    return "";
}

bool DeviceMatches(const InputDevice& d, const path_detail::ParsedPath& p) {
    // A path that asks for a device usage matches no device.
    if (!p.deviceUsage.empty()) return false;
    switch (p.device) {
        case path_detail::ParsedPath::DeviceKind::Any:
            return true;
        case path_detail::ParsedPath::DeviceKind::Name:
            return path_detail::GlobMatchNoCase(p.deviceText, d.name());
        case path_detail::ParsedPath::DeviceKind::Layout:
            // The second test covers layouts that were never registered: a Gamepad made with the
            // layout "MyPad" still answers to a path for Gamepad, and through "MyPad" to its own
            // name.
            return InputSystem::IsLayoutOrDerived(d.layout(), p.deviceText) ||
                   InputSystem::IsLayoutOrDerived(ClassLayout(d), p.deviceText);
    }
    return false;
}
}  // namespace

std::vector<InputControl*> InputSystem::FindControls(std::string_view path) {
    std::vector<InputControl*> out;
    auto parsed = path_detail::Parse(path);
    if (!parsed.valid) return out;
    for (auto* d : S().devices)
        if (d->enabled_ && DeviceMatches(*d, parsed)) path_detail::Walk(*d, parsed.components, out);
    return out;
}

// Walks the path on the control's own device and looks for this exact control among the results,
// so it agrees with how FindControls picks them. It does not ask whether the device is enabled.
bool InputSystem::PathMatches(std::string_view path, const InputControl& control) {
    auto parsed = path_detail::Parse(path);
    if (!parsed.valid || !control.device() || !DeviceMatches(*control.device(), parsed))
        return false;
    std::vector<InputControl*> found;
    path_detail::Walk(*control.device(), parsed.components, found);
    return std::find(found.begin(), found.end(), &control) != found.end();
}

// ---------------------------------------------------------------- value events

void InputSystem::ApplyStore(InputControl* c, float x, float y, bool vector) {
    InputDevice* d = c->device();
    if (!d || !d->added_ || !d->enabled_) return;
    if (auto* v = dynamic_cast<Vector2Control*>(c)) {
        // A single number sent to a two-axis control sets x and puts y to zero.
        ControlAccess::Store(*v, {x, vector ? y : 0.0f});
    } else if (ControlAccess::IsDerived(*c)) {
        // A stick direction: write the axis it reads.
        auto* stick = dynamic_cast<StickControl*>(c->parent());
        if (!stick) {
            Log::Warning("input: control " + c->path() + " reads other controls and cannot be set");
            return;
        }
        // Starts from the stored axes so that the other one survives. With the stick at (0.3, 0),
        // setting up to 1 gives (0.3, 1); setting down to 1 gives (0.3, -1).
        Vector2 cur{stick->x().stored(), stick->y().stored()};
        if (c == &stick->up()) cur.y = x;
        if (c == &stick->down()) cur.y = -x;
        if (c == &stick->left()) cur.x = -x;
        if (c == &stick->right()) cur.x = x;
        ControlAccess::Store(*stick, cur);
    } else {
        ControlAccess::SetStored(*c, x);
    }
    d->lastUpdateTime_ = Time::unscaledTime();
    SetCurrent(d);
    AfterInput(d);
}

void InputSystem::SetControl(InputControl* control, float value) {
    if (!control) return;
    Queue([control, value] { ApplyStore(control, value, 0, false); });
}

void InputSystem::SetControl(InputControl* control, Vector2 value) {
    if (!control) return;
    Queue([control, value] { ApplyStore(control, value.x, value.y, true); });
}

void InputSystem::PressKey(Key key, Keyboard* keyboard) {
    // Checked before queueing, since the key is later used as an index into the keyboard.
    if (key == Key::None || key >= Key::Count) return;
    Queue([key, keyboard] {
        // A null keyboard is resolved when the event runs, so a keyboard whose Added event is
        // earlier in the same queue is found.
        if (Keyboard* k = keyboard ? keyboard : S().keyboard) ApplyStore(&(*k)[key], 1, 0, false);
    });
}

void InputSystem::ReleaseKey(Key key, Keyboard* keyboard) {
    if (key == Key::None || key >= Key::Count) return;
    Queue([key, keyboard] {
        if (Keyboard* k = keyboard ? keyboard : S().keyboard) ApplyStore(&(*k)[key], 0, 0, false);
    });
}

void InputSystem::TypeText(std::string utf8, Keyboard* keyboard) {
    if (utf8.empty()) return;
    Queue([text = std::move(utf8), keyboard] {
        if (Keyboard* k = keyboard ? keyboard : S().keyboard) k->typedText_ += text;
    });
}

void InputSystem::SetTextInput(bool delivered, Keyboard* keyboard) {
    Queue([delivered, keyboard] {
        if (Keyboard* k = keyboard ? keyboard : S().keyboard) k->textInput_ = delivered;
    });
}

void InputSystem::SetButtonValue(GamepadButton button, float value, Gamepad* pad) {
    Queue([button, value, pad] {
        // Values outside 0 to 1 are clamped, so 1.7 is stored as 1.
        if (Gamepad* g = pad ? pad : S().gamepad)
            ApplyStore(&(*g)[button], std::clamp(value, 0.0f, 1.0f), 0, false);
    });
}
void InputSystem::PressButton(GamepadButton button, Gamepad* pad) {
    SetButtonValue(button, 1, pad);
}
void InputSystem::ReleaseButton(GamepadButton button, Gamepad* pad) {
    SetButtonValue(button, 0, pad);
}

void InputSystem::SetStick(GamepadStick stick, Vector2 value, Gamepad* pad) {
    Queue([stick, value, pad] {
        if (Gamepad* g = pad ? pad : S().gamepad)
            ApplyStore(&g->stick(stick), value.x, value.y, true);
    });
}

void InputSystem::SetDpad(Vector2 value, Gamepad* pad) {
    Queue([value, pad] {
        if (Gamepad* g = pad ? pad : S().gamepad) ApplyStore(&g->dpad(), value.x, value.y, true);
    });
}

void InputSystem::MouseMove(Vector2 pos, Mouse* mouse) {
    Queue([pos, mouse] {
        Mouse* m = mouse ? mouse : S().mouse;
        // Tested here as well as in ApplyStore, because the delta is written before ApplyStore
        // gets to decide.
        if (!m || !m->added_ || !m->enabled_) return;
        Vector2 old{m->position().x().stored(), m->position().y().stored()};
        Vector2 delta{m->delta().x().stored(), m->delta().y().stored()};
        // Movement adds up over several events, and the delta has to be worked out before the
        // position is overwritten. From (10, 10), moves to (15, 10) and (15, 18) add (5, 0) and
        // then (0, 8), which makes (5, 8).
        ControlAccess::Store(m->delta(), delta + (pos - old));
        ApplyStore(&m->position(), pos.x, pos.y, true);
    });
}

void InputSystem::MousePress(MouseButton button, Mouse* mouse) {
    Queue([button, mouse] {
        if (Mouse* m = mouse ? mouse : S().mouse) ApplyStore(&m->button(button), 1, 0, false);
    });
}

void InputSystem::MouseRelease(MouseButton button, Mouse* mouse) {
    Queue([button, mouse] {
        if (Mouse* m = mouse ? mouse : S().mouse) ApplyStore(&m->button(button), 0, 0, false);
    });
}

void InputSystem::MouseScroll(Vector2 delta, Mouse* mouse) {
    Queue([delta, mouse] {
        Mouse* m = mouse ? mouse : S().mouse;
        if (!m) return;
        // Scrolling adds to the stored amount, so two events of (0, 1) on top of zero give (0, 2).
        Vector2 cur{m->scroll().x().stored(), m->scroll().y().stored()};
        ApplyStore(&m->scroll(), cur.x + delta.x, cur.y + delta.y, true);
    });
}

// ---------------------------------------------------------------- touches

void InputSystem::TouchDown(int id, Vector2 pos, Touchscreen* screen) {
    Queue([=] { ApplyTouch(screen, kTouchDown, id, pos); });
}
void InputSystem::TouchMove(int id, Vector2 pos, Touchscreen* screen) {
    Queue([=] { ApplyTouch(screen, kTouchMove, id, pos); });
}
void InputSystem::TouchUp(int id, Vector2 pos, Touchscreen* screen) {
    Queue([=] { ApplyTouch(screen, kTouchUp, id, pos); });
}
void InputSystem::TouchCancel(int id, Touchscreen* screen) {
    Queue([=] { ApplyTouch(screen, kTouchCancel, id, {}); });
}

void InputSystem::TouchPressure(int id, float pressure, float maximum, Touchscreen* screen) {
    Queue([=] {
        Touchscreen* ts = screen ? screen : S().touchscreen;
        if (!ts) return;
        // Looked up by finger id when the event runs, so a pressure queued after its TouchDown
        // finds the touch.
        for (auto* c : ts->touches())
            if (c->isInProgress() && c->touchId() == id) {
                ControlAccess::Pressure(*c) = pressure;
                ControlAccess::MaximumPressure(*c) = maximum;
                ts->SyncPrimary();
            }
    });
}

// Handles all four touch kinds. It first looks for a touch in progress with this id; whether one
// exists decides if the event starts a touch, updates one or is ignored.
void InputSystem::ApplyTouch(Touchscreen* screen, int kind, int id, Vector2 pos) {
    Touchscreen* ts = screen ? screen : S().touchscreen;
    if (!ts || !ts->added_ || !ts->enabled_) return;
    double now = Time::unscaledTime();
    TouchControl* t = nullptr;
    for (auto* c : ts->touches())
        if (c->isInProgress() && c->touchId() == id) t = c;

    auto storedPos = [](TouchControl* c) {
        return Vector2{c->position().x().stored(), c->position().y().stored()};
    };
    // Adds the step to the delta before replacing the position, as the step is measured from the
    // old position.
    auto moveTo = [&](TouchControl* c, Vector2 p) {
        Vector2 d{c->delta().x().stored(), c->delta().y().stored()};
        ControlAccess::Store(c->delta(), d + (p - storedPos(c)));
        ControlAccess::Store(c->position(), p);
    };

    if (kind == kTouchDown && !t) {
        for (auto* c : ts->touches())
            if (c->phase() == TouchPhase::None) {
                t = c;
                break;
            }
        if (!t) {
            Log::Warning("input: more than ten touches at once; touch dropped");
            return;
        }
        auto& last = ts->lastTap_;
        // A new touch continues a tap chain when it lands soon enough after the last tap and close
        // enough to it. If that tap had count 1, this touch gets 2; otherwise counting starts
        // again at 1.
        bool follows = last.valid && now - last.endTime <= Touchscreen::multiTapDelay &&
                       Vector2::Distance(pos, last.position) <= Touchscreen::tapRadius;
        ControlAccess::TouchId(*t) = id;
        ControlAccess::Phase(*t) = TouchPhase::Began;
        ControlAccess::TapCount(*t) = follows ? last.count + 1 : 1;
        ControlAccess::StartTime(*t) = now;
        ControlAccess::Pressure(*t) = 1;
        ControlAccess::MaximumPressure(*t) = 1;
        ControlAccess::Store(t->position(), pos);
        ControlAccess::Store(t->startPosition(), pos);
        ControlAccess::Store(t->delta(), {0, 0});
        ControlAccess::SetStored(t->press(), 1);
        ControlAccess::SetStored(*t, 1);
    } else if (!t) {
        return;  // a move or lift of a finger that is not down
    } else if (kind == kTouchDown || kind == kTouchMove) {
        moveTo(t, pos);
        // Began is kept when the finger moves before the phase has advanced; otherwise a down and
        // a move in one frame would hide the start of the touch.
        if (t->phase() != TouchPhase::Began) ControlAccess::Phase(*t) = TouchPhase::Moved;
    } else {
        // A cancel carries no position, so the touch stays where it was last seen.
        if (kind == kTouchUp) moveTo(t, pos);
        ControlAccess::SetStored(t->press(), 0);
        ControlAccess::SetStored(*t, 0);
        ControlAccess::Phase(*t) = kind == kTouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
        auto& last = ts->lastTap_;
        // Only a quick lift counts as a tap. A long hold or a cancel breaks the chain, and the
        // next touch starts again at 1.
        if (kind == kTouchUp && now - t->startTime() <= Touchscreen::tapTime)
            last = {true, now, pos, t->tapCount()};
        else
            last.valid = false;
    }
    // The primary touch is brought up to date before AfterInput, so actions bound to it are
    // evaluated with this event's state.
    ts->SyncPrimary();
    ts->lastUpdateTime_ = now;
    SetCurrent(ts);
    AfterInput(ts);
}

// ---------------------------------------------------------------- virtual devices

InputDevice* InputSystem::AcquireVirtualDevice(std::string_view layout) {
    auto& s = S();
    std::string key = common::Lower(layout);
    for (auto& v : s.virtuals)
        if (v.layout == key) {
            ++v.users;
            return v.device;
        }
    InputDevice* d = nullptr;
    if (IsLayoutOrDerived(layout, "Gamepad"))
        d = AddGamepad("OnScreenGamepad", std::string(layout), false);
    else if (IsLayoutOrDerived(layout, "Joystick")) {
        JoystickDesc desc;
        desc.name = "OnScreenJoystick";
        desc.layout = std::string(layout);
        desc.native = false;
        d = AddJoystick(desc);
    } else if (IsLayoutOrDerived(layout, "Keyboard"))
        d = AddKeyboard("OnScreenKeyboard", false);
    else if (IsLayoutOrDerived(layout, "Mouse"))
        d = AddMouse("OnScreenMouse", false);
    else if (IsLayoutOrDerived(layout, "Touchscreen"))
        d = AddTouchscreen("OnScreenTouchscreen", false);
    if (!d) return nullptr;
    s.virtuals.push_back({key, d, 1});
    return d;
}

// Each successful acquire needs one release. The last one erases the entry at once but only queues
// the removal, so an acquire that follows in the same frame makes a new device instead of reviving
// one about to leave. An unknown device is ignored.
void InputSystem::ReleaseVirtualDevice(InputDevice* device) {
    auto& s = S();
    for (size_t i = 0; i < s.virtuals.size(); ++i)
        if (s.virtuals[i].device == device) {
            if (--s.virtuals[i].users <= 0) {
                s.virtuals.erase(s.virtuals.begin() + static_cast<long>(i));
                RemoveDevice(device);
            }
            return;
        }
}

}  // namespace engine
