/*
 * Turns the readings of bound controls into action values, phases and callbacks. Bindings are
 * resolved into sources, and these are kept until the input system's generation moves on or a
 * binding is added. Enable takes a baseline reading of each source and registers the action;
 * Evaluate then compares fresh readings with the last ones, picks the strongest source and steps
 * the phase by action type. Callbacks go through Fire, and a false result from it means the
 * evaluation must end at once. Maps own actions and assets own maps, and both pass enabling and
 * lookups down.
 */
#include "engine/input/InputAction.h"

#include <algorithm>
#include <cmath>

#include "common/Strings.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/ControlPath.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {

// Shared with ButtonControl, so an action and a button control agree on what counts as pressed.
constexpr float kPressPoint = ButtonControl::kPressPoint;

// A scalar is stored in v.x with y at 0. Equality covers the flag too, so a scalar and a vector
// with the same numbers differ.
struct ActionValue {
    Vector2 v;
    bool vector = false;
    float magnitude() const { return vector ? v.magnitude() : std::fabs(v.x); }
    bool operator==(const ActionValue&) const = default;
};

ActionValue ReadControl(const InputControl& c) {
    if (c.isVector2()) return {c.ReadVector2(), true};
    return {{c.ReadFloat(), 0}, false};
}

enum class CompositeKind { None, Vector2D, Axis1D };

struct CompositeType {
    CompositeKind kind = CompositeKind::None;
    int mode = 1;  // 2DVector: 0 analog, 1 digital normalised, 2 digital
};

// "2DVector", "2DVector(mode=2)", "Dpad", "1DAxis".
CompositeType ParseComposite(std::string_view path) {
    CompositeType t;
    std::string_view name = path.substr(0, path.find('('));
    if (common::EqualsNoCase(name, "2DVector") || common::EqualsNoCase(name, "Dpad"))
        t.kind = CompositeKind::Vector2D;
    else if (common::EqualsNoCase(name, "1DAxis") || common::EqualsNoCase(name, "Axis"))
        t.kind = CompositeKind::Axis1D;
    size_t open = path.find('(');
    // For "2DVector(mode=2)" the text between the brackets is "mode=2", and the character after
    // "mode=" gives 2. Only that one character is looked at; a missing or out-of-range mode leaves
    // the default of 1.
    if (open != std::string_view::npos) {
        std::string_view params = path.substr(open + 1);
        params = params.substr(0, params.find(')'));
        size_t at = params.find("mode=");
        if (at != std::string_view::npos && at + 5 < params.size()) {
            char c = params[at + 5];
            if (c >= '0' && c <= '2') t.mode = c - '0';
        }
    }
    return t;
}

// Part index: up 0, down 1, left 2, right 3; negative 0, positive 1; -1 when unknown.
int PartIndex(CompositeKind kind, std::string_view name) {
    static const char* const k2D[] = {"up", "down", "left", "right"};
    static const char* const k1D[] = {"negative", "positive"};
    if (kind == CompositeKind::Vector2D) {
        for (int i = 0; i < 4; ++i)
            if (common::EqualsNoCase(name, k2D[i])) return i;
    } else if (kind == CompositeKind::Axis1D) {
        for (int i = 0; i < 2; ++i)
            if (common::EqualsNoCase(name, k1D[i])) return i;
    }
    return -1;
}

}  // namespace

// One input the action listens to: a single control matched by a plain binding, or a composite
// with its parts. A plain path that matches three controls gives three sources, while a composite
// gives one however many controls its parts match.
struct InputAction::Source {
    size_t binding = 0;
    InputControl* control = nullptr;  // a plain binding's control
    CompositeType composite;
    struct Part {
        int which;
        InputControl* control;
    };
    std::vector<Part> parts;
    ActionValue last;
    bool armed = true;  // false: ignored until its value changes (held when enabled)

    ActionValue Read() const {
        if (composite.kind == CompositeKind::None)
            return control ? ReadControl(*control) : ActionValue{};
        float p[4] = {0, 0, 0, 0};
        // Several controls may serve the same part; the strongest one counts, so they don't add
        // up.
        for (auto& part : parts) p[part.which] = std::max(p[part.which], part.control->magnitude());
        // Opposite parts work against each other: positive 0.75 with negative 0.25 gives 0.5. The
        // mode has no effect on this kind.
        if (composite.kind == CompositeKind::Axis1D) return {{p[1] - p[0], 0}, false};
        if (composite.mode != 0)
            for (float& v : p) v = v >= kPressPoint ? 1.0f : 0.0f;
        Vector2 v{p[3] - p[2], p[0] - p[1]};
        // Up and right together give (1, 1), scaled here to about (0.71, 0.71) so that a diagonal
        // is no stronger than a straight direction. Mode 2 keeps (1, 1). The test for zero avoids
        // a division by zero at rest or when opposite parts cancel out.
        if (composite.mode == 1 && v.magnitude() > 0) v = v / v.magnitude();
        return {v, true};
    }
    // The part control that moves the composite most (for activeControl).
    InputControl* Leading() const {
        if (control) return control;
        // Stays null when no part is actuated; Evaluate then keeps the previous active control.
        InputControl* best = nullptr;
        float m = 0;
        for (auto& part : parts)
            if (part.control->magnitude() > m) m = part.control->magnitude(), best = part.control;
        return best;
    }
};

struct InputAction::Resolved {
    uint64_t generation = 0;
    std::vector<Source> sources;
};

// ---------------------------------------------------------------- InputAction

InputAction::InputAction(std::string name, InputActionType type, std::string binding,
                         std::string expectedControlType)
    : name_(std::move(name)),
      type_(type),
      expectedControlType_(std::move(expectedControlType)),
      alive_(std::make_shared<bool>(true)) {
    if (!binding.empty()) AddBinding(std::move(binding));
}

// The flag is cleared for the sake of a Fire that may still be running further up the stack: it
// holds its own reference to the flag and learns from it that the action is gone.
InputAction::~InputAction() {
    *alive_ = false;
    if (enabled_) InputSystem::UnregisterEnabled(this);
}

void InputAction::AddBinding(std::string path, std::string groups) {
    InputBinding b;
    b.path = std::move(path);
    b.groups = std::move(groups);
    AddBinding(std::move(b));
}

void InputAction::AddBinding(InputBinding binding) {
    // Overwrites whatever action name the caller filled in, so listed bindings carry this action's
    // own spelling.
    binding.action = name_;
    bindings_.push_back(std::move(binding));
    if (resolved_) resolved_->generation = 0;  // resolve again at the next look
}

InputAction::CompositeSyntax InputAction::AddCompositeBinding(std::string composite) {
    InputBinding b;
    // The name is the type without its parameters, "2DVector" for "2DVector(mode=2)". It has to be
    // taken before the string is moved into the path.
    b.name = composite.substr(0, composite.find('('));
    b.path = std::move(composite);
    b.isComposite = true;
    AddBinding(std::move(b));
    return CompositeSyntax(this);
}

// Appends to the end of the action's bindings. Resolve takes only the parts directly after a
// composite, so another binding added in between would leave the later parts without effect.
InputAction::CompositeSyntax& InputAction::CompositeSyntax::With(std::string part, std::string path,
                                                                 std::string groups) {
    InputBinding b;
    b.name = std::move(part);
    b.path = std::move(path);
    b.groups = std::move(groups);
    b.isPartOfComposite = true;
    action_->AddBinding(std::move(b));
    return *this;
}

// Rebuilds the sources from the bindings, unless they already match the current generation and
// force is not set. The state of sources that still exist is carried over, so a rebuild during
// play neither loses nor invents a change.
void InputAction::Resolve(bool force) {
    uint64_t gen = InputSystem::generation();
    if (!force && resolved_ && resolved_->generation == gen) return;
    auto old = std::move(resolved_);
    resolved_ = std::make_unique<Resolved>();
    resolved_->generation = gen;
    auto& out = resolved_->sources;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const auto& b = bindings_[i];
        if (b.isComposite) {
            Source s;
            s.binding = i;
            s.composite = ParseComposite(b.path);
            size_t j = i + 1;
            for (; j < bindings_.size() && bindings_[j].isPartOfComposite; ++j) {
                int which = PartIndex(s.composite.kind, bindings_[j].name);
                // A part with an unknown name is skipped, and the rest of the composite still
                // works.
                if (which < 0) continue;
                for (auto* c : InputSystem::FindControls(bindings_[j].path))
                    s.parts.push_back({which, c});
            }
            if (s.composite.kind == CompositeKind::None)
                Log::Warning("input: action " + name_ + ": unknown composite \"" + b.path + "\"");
            else
                out.push_back(std::move(s));
            // Continues after the last part; the loop's own increment moves on to j.
            i = j - 1;
        } else if (!b.isPartOfComposite) {
            for (auto* c : InputSystem::FindControls(b.path)) {
                Source s;
                s.binding = i;
                s.control = c;
                out.push_back(std::move(s));
            }
        }
    }
    for (auto& s : out) {
        bool carried = false;
        // Bindings are only appended, so an index still means the same binding after a rebuild. A
        // composite has a null control and is matched by its index alone. Old control pointers are
        // compared but not followed.
        if (old)
            for (auto& o : old->sources)
                if (o.binding == s.binding && o.control == s.control) {
                    s.last = o.last;
                    s.armed = o.armed;
                    carried = true;
                    break;
                }
        // A source that is new starts from its present reading, so its mere appearance is not
        // taken for a change.
        if (!carried) s.last = s.Read();
    }
}

std::vector<InputControl*> InputAction::controls() {
    Resolve(false);
    std::vector<InputControl*> out;
    auto add = [&](InputControl* c) {
        // A control named by several bindings or parts is listed once, at its first place.
        if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    for (auto& s : resolved_->sources) {
        add(s.control);
        for (auto& p : s.parts) add(p.control);
    }
    return out;
}

// Resets the state, then takes the baseline for every source. Calling it on an enabled action does
// nothing, so an action in progress is not disturbed.
void InputAction::Enable() {
    if (enabled_) return;
    InputSystem::EnsureAttached();
    enabled_ = true;
    phase_ = InputActionPhase::Waiting;
    pressed_ = false;
    value_ = {};
    vector_ = false;
    active_ = nullptr;
    Resolve(true);
    for (auto& s : resolved_->sources) {
        s.last = s.Read();
        // Without initialStateCheck, a trigger held at 0.8 is disarmed here and ignored until its
        // reading differs from 0.8. A control at rest is armed at once.
        s.armed = initialStateCheck || s.last.magnitude() == 0;
        if (initialStateCheck) s.last = {};  // counts as a change at the next frame
    }
    // Comes last, when the sources and their baseline are ready to be evaluated.
    InputSystem::RegisterEnabled(this);
}

void InputAction::Disable() {
    if (!enabled_) return;
    // Clearing this first also ends an Evaluate in progress, since Fire returns it. The frame
    // stamps are left alone, so WasPressedThisFrame can still be true after disabling.
    enabled_ = false;
    InputSystem::UnregisterEnabled(this);
    phase_ = InputActionPhase::Disabled;
    pressed_ = false;
    value_ = {};
    vector_ = false;
    active_ = nullptr;
}

bool InputAction::WasPressedThisFrame() const {
    // A stamp of 0 means it has not happened yet; without that test, a fresh action would report a
    // press while the frame count is 0.
    return pressedFrame_ != 0 && pressedFrame_ == Time::frameCount();
}
bool InputAction::WasReleasedThisFrame() const {
    return releasedFrame_ != 0 && releasedFrame_ == Time::frameCount();
}
bool InputAction::WasPerformedThisFrame() const {
    return performedFrame_ != 0 && performedFrame_ == Time::frameCount();
}

float InputAction::GetControlMagnitude() const {
    return vector_ ? value_.magnitude() : std::fabs(value_.x);
}

// Raises one event with a snapshot of the current value and control. Returns false when a callback
// disabled or deleted the action; the caller must then return without touching any member.
bool InputAction::Fire(InputActionPhase phase, Event<const CallbackContext&>& ev) {
    CallbackContext ctx;
    ctx.action = this;
    ctx.control = active_;
    ctx.phase = phase;
    ctx.time = Time::unscaledTime();
    ctx.value = value_;
    ctx.vector = vector_;
    // Copied to the stack because the member goes away with the action. The flag is tested before
    // enabled_, which must not be read once the action is deleted.
    auto alive = alive_;
    ev.Invoke(ctx);
    return *alive && enabled_;  // a callback may disable or delete the action
}

// One step of the action: reads each source once, notes what changed, finds the strongest armed
// source, then updates the press state and the phase. The readings are all taken before the first
// callback, so callbacks that change bindings don't affect this step.
void InputAction::Evaluate() {
    if (!enabled_) return;
    Resolve(false);
    uint64_t frame = Time::frameCount();
    auto& sources = resolved_->sources;

    struct Change {
        ActionValue value;
        InputControl* control;
    };
    std::vector<Change> changes;
    ActionValue best;
    InputControl* bestControl = nullptr;
    float bestMag = 0;
    for (auto& s : sources) {
        ActionValue v = s.Read();
        if (!(v == s.last)) {
            s.last = v;
            // Any change arms a source that was held when the action was enabled, including its
            // release, so the next press counts.
            s.armed = true;
            changes.push_back({v, s.Leading()});
        }
        if (!s.armed) continue;
        float m = v.magnitude();
        // The comparison is strict, so of two equally strong sources the earlier one wins, and a
        // source at rest is never chosen. With everything at rest, best stays a scalar zero.
        if (m > bestMag) bestMag = m, best = v, bestControl = s.Leading();
    }

    // Tracked for all action types and before any callback, so IsPressed is current inside
    // callbacks. A reading of exactly 0.5 counts as pressed.
    bool pressedNow = bestMag >= kPressPoint;
    if (pressedNow != pressed_) {
        pressed_ = pressedNow;
        (pressedNow ? pressedFrame_ : releasedFrame_) = frame;
    }
    auto setValue = [&](const ActionValue& v, InputControl* c) {
        value_ = v.v;
        vector_ = v.vector;
        // With no control given, the last one is kept, so a canceled callback can still tell which
        // control was in use.
        if (c) active_ = c;
    };
    bool inProgress = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;

    switch (type_) {
        case InputActionType::Button:
            // The value follows the control below the press point too: 0.3 can be read without any
            // phase change, and a trigger falling from 0.9 to 0.4 cancels with the value 0.4.
            setValue(bestMag > 0 ? best : ActionValue{{}, best.vector}, bestControl);
            if (pressedNow && !inProgress) {
                // The phase is stored before each Fire because callbacks can read it from the
                // action. While the button stays held, a move from 0.6 to 0.9 updates the value
                // but raises nothing.
                phase_ = InputActionPhase::Started;
                if (!Fire(InputActionPhase::Started, started)) return;
                phase_ = InputActionPhase::Performed;
                performedFrame_ = frame;
                if (!Fire(InputActionPhase::Performed, performed)) return;
            } else if (!pressedNow && inProgress) {
                phase_ = InputActionPhase::Canceled;
                if (!Fire(InputActionPhase::Canceled, canceled)) return;
                phase_ = InputActionPhase::Waiting;
            }
            break;
        case InputActionType::Value:
            // Any actuation above zero starts this type, not just the press point. A stick going
            // 0, 0.2, 0.5, 0 gives started and performed at 0.2, performed at 0.5, then canceled.
            if (bestMag > 0) {
                bool startedNow = false;
                if (!inProgress) {
                    setValue(best, bestControl);
                    phase_ = InputActionPhase::Started;
                    startedNow = true;
                    if (!Fire(InputActionPhase::Started, started)) return;
                }
                // The started branch has already stored best, so the comparison alone would miss
                // the first performed.
                if (startedNow || !(ActionValue{value_, vector_} == best)) {
                    setValue(best, bestControl);
                    phase_ = InputActionPhase::Performed;
                    performedFrame_ = frame;
                    if (!Fire(InputActionPhase::Performed, performed)) return;
                }
            } else if (inProgress) {
                // Keeps the scalar or vector kind while zeroing the value.
                setValue(ActionValue{{}, vector_}, nullptr);
                phase_ = InputActionPhase::Canceled;
                if (!Fire(InputActionPhase::Canceled, canceled)) return;
                phase_ = InputActionPhase::Waiting;
            }
            break;
        case InputActionType::PassThrough:
            // Every change is delivered in source order, including a return to zero. Afterwards
            // the value is that of the last changed source, which need not be the strongest.
            for (auto& c : changes) {
                setValue(c.value, c.control);
                phase_ = InputActionPhase::Performed;
                performedFrame_ = frame;
                if (!Fire(InputActionPhase::Performed, performed)) return;
            }
            phase_ = bestMag > 0 ? InputActionPhase::Performed : InputActionPhase::Waiting;
            break;
    }
}

template <>
float InputAction::ReadValue<float>() const {
    // A vector is read as its length, so the direction is lost; a scalar keeps its sign.
    return vector_ ? value_.magnitude() : value_.x;
}
template <>
Vector2 InputAction::ReadValue<Vector2>() const {
    // For a scalar this is (x, 0).
    return value_;
}
template <>
bool InputAction::ReadValue<bool>() const {
    return GetControlMagnitude() >= kPressPoint;
}
template <>
float InputAction::CallbackContext::ReadValue<float>() const {
    // The context's readers use its own snapshot, not the action's current state.
    return vector ? value.magnitude() : value.x;
}
template <>
Vector2 InputAction::CallbackContext::ReadValue<Vector2>() const {
    return value;
}
bool InputAction::CallbackContext::ReadValueAsButton() const {
    return (vector ? value.magnitude() : std::fabs(value.x)) >= kPressPoint;
}

// ---------------------------------------------------------------- InputActionMap

InputActionMap::InputActionMap(std::string name) : name_(std::move(name)) {}
InputActionMap::~InputActionMap() = default;

InputAction* InputActionMap::AddAction(std::string name, InputActionType type, std::string binding,
                                       std::string expectedControlType) {
    // Checked before the name is moved into the new action. An empty name is refused as well.
    if (name.empty() || FindAction(name)) return nullptr;
    auto a = std::make_unique<InputAction>(std::move(name), type, std::move(binding),
                                           std::move(expectedControlType));
    a->map_ = this;
    actions_.push_back(std::move(a));
    // Actions are held by pointer, so this stays valid when more are added.
    return actions_.back().get();
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
    for (auto& a : actions_)
        if (common::EqualsNoCase(a->name(), name)) return a.get();
    return nullptr;
}

std::vector<InputBinding> InputActionMap::bindings() const {
    std::vector<InputBinding> out;
    for (auto& a : actions_) out.insert(out.end(), a->bindings().begin(), a->bindings().end());
    return out;
}

void InputActionMap::Enable() {
    for (auto& a : actions_) a->Enable();
}
void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
}
bool InputActionMap::enabled() const {
    return std::any_of(actions_.begin(), actions_.end(), [](auto& a) { return a->enabled(); });
}

// ---------------------------------------------------------------- InputActionAsset

InputActionAsset::InputActionAsset(std::string name) : name_(std::move(name)) {}
InputActionAsset::~InputActionAsset() = default;

InputActionMap* InputActionAsset::AddActionMap(std::string name) {
    if (name.empty() || FindActionMap(name)) return nullptr;
    maps_.push_back(std::make_unique<InputActionMap>(std::move(name)));
    maps_.back()->asset_ = this;
    return maps_.back().get();
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
    for (auto& m : maps_)
        if (common::EqualsNoCase(m->name(), name)) return m.get();
    return nullptr;
}

// The first slash splits the path: "GamePlay/Left" looks for Left in GamePlay only. With an
// unknown map the result is null, without trying the whole text as an action name.
InputAction* InputActionAsset::FindAction(std::string_view nameOrPath) const {
    if (size_t slash = nameOrPath.find('/'); slash != std::string_view::npos) {
        auto* map = FindActionMap(nameOrPath.substr(0, slash));
        return map ? map->FindAction(nameOrPath.substr(slash + 1)) : nullptr;
    }
    for (auto& m : maps_)
        if (auto* a = m->FindAction(nameOrPath)) return a;
    return nullptr;
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}
void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}
bool InputActionAsset::enabled() const {
    return std::any_of(maps_.begin(), maps_.end(), [](auto& m) { return m->enabled(); });
}

}  // namespace engine
