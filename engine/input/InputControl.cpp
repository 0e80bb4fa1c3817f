/*
 * Holds input state as a tree of controls in which writing and reading are separate steps. Writers
 * set stored values on leaf controls, and a later Refresh turns those into the values, press
 * states and edge frames that callers read. Some controls ignore their own stored value and
 * compute it from siblings through a derive function, so a control must refresh after the ones it
 * reads. Creation order gives that guarantee, because the refresh list is built by walking
 * children in the order they were added.
 */
#include "engine/input/InputControl.h"

#include <algorithm>
#include <cmath>

#include "common/Strings.h"
#include "engine/core/Time.h"
#include "engine/input/ControlAccess.h"
#include "engine/input/ControlPath.h"
#include "engine/input/InputDevice.h"

namespace engine {

// ---------------------------------------------------------------- InputControl

InputControl::InputControl(std::string name, std::string layout, InputControl* parent)
    : name_(std::move(name)),
      layout_(std::move(layout)),
      parent_(parent),
      device_(parent ? parent->device_ : nullptr) {}

InputControl::~InputControl() = default;

// Ownership sits in owned_, while children_ keeps plain pointers in creation order for walking.
// The raw pointer is taken first because the move empties child.
void InputControl::Adopt(std::unique_ptr<InputControl> child) {
    children_.push_back(child.get());
    owned_.push_back(std::move(child));
}

// Replaces both lists, so a second call for the same control drops the earlier names.
void InputControl::Describe(InputControl& c, std::initializer_list<const char*> aliases,
                            std::initializer_list<const char*> usages) {
    c.aliases_.assign(aliases.begin(), aliases.end());
    c.usages_.assign(usages.begin(), usages.end());
}

bool InputControl::HasUsage(std::string_view usage) const {
    for (auto& u : usages_)
        if (common::EqualsNoCase(u, usage)) return true;
    return false;
}

// Recurses up to the root, which alone has no parent and supplies the leading slash.
std::string InputControl::path() const {
    if (!parent_) return "/" + name_;
    return parent_->path() + "/" + name_;
}

InputControl* InputControl::GetChildControl(std::string_view relativePath) const {
    // The leading "*" component stands for this control itself, so the caller's path is matched
    // against its descendants.
    std::string full = "*/" + std::string(relativePath);
    auto parsed = path_detail::Parse(full);
    if (!parsed.valid) return nullptr;
    std::vector<InputControl*> found;
    path_detail::Walk(const_cast<InputControl&>(*this), parsed.components, found);
    // When several controls match, the first one the walk found wins.
    return found.empty() ? nullptr : found.front();
}

float InputControl::magnitude() const {
    return std::fabs(value_);
}

void InputControl::Refresh(uint64_t) {
    value_ = stored_;
}

// Clears only the stored side; readers keep the old values until the next Refresh, which is also
// what stamps the release of a button that was held.
void InputControl::ResetSubtree() {
    stored_ = 0;
    for (auto* c : children_) c->ResetSubtree();
}

// Siblings come out in creation order and this control last, so anything it computes from its
// children is up to date when its turn comes.
void InputControl::CollectPostOrder(std::vector<InputControl*>& out) {
    for (auto* c : children_) c->CollectPostOrder(out);
    out.push_back(this);
}

// ---------------------------------------------------------------- buttons and axes

bool ButtonControl::wasPressedThisFrame() const {
    // Frame 0 marks "never happened", so a button that was never pressed doesn't report a press
    // while the frame count is still 0.
    return pressedFrame_ != 0 && pressedFrame_ == Time::frameCount();
}
bool ButtonControl::wasReleasedThisFrame() const {
    return releasedFrame_ != 0 && releasedFrame_ == Time::frameCount();
}

void ButtonControl::Refresh(uint64_t frame) {
    // With a derive function set, the stored value has no effect.
    value_ = derive_ ? derive_() : stored();
    bool p = value_ >= kPressPoint;
    // Only a change across the press point is stamped: going from 0.4 to 0.5 records a press,
    // going on to 0.9 records nothing. The comparison is with the previous Refresh, so a press and
    // release between two refreshes leaves no trace.
    if (p != pressed_) {
        pressed_ = p;
        (p ? pressedFrame_ : releasedFrame_) = frame;
    }
}

void AxisControl::Refresh(uint64_t) {
    value_ = derive_ ? derive_() : stored();
}

Vector2Control::Vector2Control(std::string name, std::string layout, InputControl* parent,
                               bool createAxes)
    : InputControl(std::move(name), std::move(layout), parent) {
    if (createAxes) {
        x_ = &AddChild<AxisControl>("x");
        y_ = &AddChild<AxisControl>("y");
    }
}

// Reads the axes' refreshed values, not their stored ones, so both axes must have refreshed
// already. value_ becomes the length, which makes (3, 4) read as 5 through ReadFloat().
void Vector2Control::Refresh(uint64_t) {
    v_ = {x_->ReadValue(), y_->ReadValue()};
    value_ = v_.magnitude();
}

void Vector2Control::Store(Vector2 v) {
    ControlAccess::SetStored(*x_, v.x);
    ControlAccess::SetStored(*y_, v.y);
}

StickControl::StickControl(std::string name, InputControl* parent)
    : Vector2Control(std::move(name), "Stick", parent) {
    up_ = &AddChild<ButtonControl>("up");
    down_ = &AddChild<ButtonControl>("down");
    left_ = &AddChild<ButtonControl>("left");
    right_ = &AddChild<ButtonControl>("right");
    // The base constructor has already added both axes, so they refresh before the four buttons.
    // At y = -0.7, down reads 0.7 and is pressed, while up clamps to 0.
    auto* x = x_;
    auto* y = y_;
    ControlAccess::Derive(*up_, [y] { return std::clamp(y->ReadValue(), 0.0f, 1.0f); });
    ControlAccess::Derive(*down_, [y] { return std::clamp(-y->ReadValue(), 0.0f, 1.0f); });
    ControlAccess::Derive(*left_, [x] { return std::clamp(-x->ReadValue(), 0.0f, 1.0f); });
    ControlAccess::Derive(*right_, [x] { return std::clamp(x->ReadValue(), 0.0f, 1.0f); });
}

void StickControl::Store(Vector2 v) {
    // Each component is limited on its own, not the length, so (1, 1) stays as it is and has a
    // magnitude of about 1.41.
    Vector2Control::Store({std::clamp(v.x, -1.0f, 1.0f), std::clamp(v.y, -1.0f, 1.0f)});
}

// The reverse of a stick: the buttons hold the stored values and the axes derive from them. The
// base is told not to create the axes so that they can be added after the buttons and refresh
// later. Opposite buttons held together cancel out to 0.
DpadControl::DpadControl(std::string name, InputControl* parent)
    : Vector2Control(std::move(name), "Dpad", parent, /*createAxes=*/false) {
    up_ = &AddChild<ButtonControl>("up");
    down_ = &AddChild<ButtonControl>("down");
    left_ = &AddChild<ButtonControl>("left");
    right_ = &AddChild<ButtonControl>("right");
    x_ = &AddChild<AxisControl>("x");
    y_ = &AddChild<AxisControl>("y");
    auto *u = up_, *d = down_, *l = left_, *r = right_;
    ControlAccess::Derive(*x_, [l, r] { return r->ReadValue() - l->ReadValue(); });
    ControlAccess::Derive(*y_, [u, d] { return u->ReadValue() - d->ReadValue(); });
}

// Writes the buttons, since the derived axes would ignore a stored value. For (-1, 0.3), left gets
// 1 and up gets 0.3, with right and down at 0; x then reads 0 - 1 = -1, and up stays below the
// press point.
void DpadControl::Store(Vector2 v) {
    float x = std::clamp(v.x, -1.0f, 1.0f), y = std::clamp(v.y, -1.0f, 1.0f);
    ControlAccess::SetStored(*right_, std::max(x, 0.0f));
    ControlAccess::SetStored(*left_, std::max(-x, 0.0f));
    ControlAccess::SetStored(*up_, std::max(y, 0.0f));
    ControlAccess::SetStored(*down_, std::max(-y, 0.0f));
}

// ---------------------------------------------------------------- touches

TouchControl::TouchControl(std::string name, InputControl* parent)
    : InputControl(std::move(name), "Touch", parent) {
    position_ = &AddChild<Vector2Control>("position");
    delta_ = &AddChild<Vector2Control>("delta");
    startPosition_ = &AddChild<Vector2Control>("startPosition");
    press_ = &AddChild<ButtonControl>("press");
}

Vector2 TouchControl::ReadVector2() const {
    return position_->ReadValue();
}

// The plain fields change at once, but the child controls receive stored values and show them only
// after their next Refresh.
void TouchControl::CopyFrom(const TouchControl& o) {
    touchId_ = o.touchId_;
    phase_ = o.phase_;
    tapCount_ = o.tapCount_;
    startTime_ = o.startTime_;
    pressure_ = o.pressure_;
    maximumPossiblePressure_ = o.maximumPossiblePressure_;
    auto copy = [](Vector2Control* to, const Vector2Control* from) {
        // Copies stored values because the source may have been written since its last Refresh.
        ControlAccess::Store(*to, {from->x().stored(), from->y().stored()});
    };
    copy(position_, o.position_);
    copy(delta_, o.delta_);
    copy(startPosition_, o.startPosition_);
    ControlAccess::SetStored(*press_, o.press_->stored());
    SetStored(o.stored());
}

}  // namespace engine
