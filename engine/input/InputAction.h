#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {

class InputActionAsset;
class InputActionMap;
class InputControl;

// Value: follows the most actuated bound control; started when it leaves rest, performed on
// each change, canceled back at rest. Button: performed when a bound control is pressed past
// the press point (0.5), canceled when none is any more (started comes just before
// performed). PassThrough: performed on every change of any bound control.
enum class InputActionType { Value = 0, Button = 1, PassThrough = 2 };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

// One binding as the action sets list them. A composite is an entry with isComposite whose
// path is the composite type ("2DVector" or its older name "Dpad", with parts up, down, left,
// right; "1DAxis" with negative, positive), followed by its parts (isPartOfComposite, the part
// in `name`). Groups, interactions and processors are kept but not applied.
struct InputBinding {
    std::string name;
    std::string path;
    std::string interactions;
    std::string processors;
    std::string groups;
    std::string action;
    bool isComposite = false;
    bool isPartOfComposite = false;
};

// A named action fed by the controls its bindings' paths name (see InputControl and
// InputSystem::FindControls for paths). Callbacks run while the input system applies a frame's
// events, in event order, so a press and release within one frame give performed then
// canceled, and both WasPressedThisFrame and WasReleasedThisFrame.
class InputAction {
public:
    struct CallbackContext {
        InputAction* action = nullptr;
        InputControl* control = nullptr;
        InputActionPhase phase = InputActionPhase::Waiting;
        double time = 0;
        Vector2 value;
        bool vector = false;
        template <class T>
        T ReadValue() const;
        bool ReadValueAsButton() const;
        bool started() const { return phase == InputActionPhase::Started; }
        bool performed() const { return phase == InputActionPhase::Performed; }
        bool canceled() const { return phase == InputActionPhase::Canceled; }
    };

    // Adds the parts of a composite binding: AddCompositeBinding("2DVector").With("up", path)...
    class CompositeSyntax {
    public:
        CompositeSyntax& With(std::string part, std::string path, std::string groups = "");

    private:
        friend class InputAction;
        explicit CompositeSyntax(InputAction* a) : action_(a) {}
        InputAction* action_;
    };

    explicit InputAction(std::string name = "", InputActionType type = InputActionType::Value,
                         std::string binding = "", std::string expectedControlType = "");
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return name_; }
    InputActionType type() const { return type_; }
    const std::string& expectedControlType() const { return expectedControlType_; }
    void SetExpectedControlType(std::string t) { expectedControlType_ = std::move(t); }
    // When set, controls already actuated when the action is enabled count at the next frame;
    // otherwise a control counts once its value changes after enabling.
    bool initialStateCheck = false;
    InputActionMap* actionMap() const { return map_; }

    void AddBinding(std::string path, std::string groups = "");
    void AddBinding(InputBinding binding);
    CompositeSyntax AddCompositeBinding(std::string composite);
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    // Controls the bindings name now (composite parts included).
    std::vector<InputControl*> controls();

    void Enable();
    // Stops the action without raising canceled; its state returns to rest.
    void Disable();
    bool enabled() const { return enabled_; }

    InputActionPhase phase() const { return phase_; }
    bool IsPressed() const { return pressed_; }
    bool IsInProgress() const {
        return phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
    }
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;
    bool WasPerformedThisFrame() const;
    bool triggered() const { return WasPerformedThisFrame(); }
    template <class T>
    T ReadValue() const;
    float GetControlMagnitude() const;
    InputControl* activeControl() const { return active_; }

    Event<const CallbackContext&> started;
    Event<const CallbackContext&> performed;
    Event<const CallbackContext&> canceled;

private:
    friend class InputActionMap;
    friend class InputSystem;
    struct Source;
    struct Resolved;
    void Resolve(bool force);
    void Evaluate();
    bool Fire(InputActionPhase phase, Event<const CallbackContext&>& ev);

    std::string name_;
    InputActionType type_;
    std::string expectedControlType_;
    InputActionMap* map_ = nullptr;
    std::vector<InputBinding> bindings_;
    bool enabled_ = false;
    InputActionPhase phase_ = InputActionPhase::Disabled;
    bool pressed_ = false;
    Vector2 value_;
    bool vector_ = false;
    InputControl* active_ = nullptr;
    uint64_t pressedFrame_ = 0, releasedFrame_ = 0, performedFrame_ = 0;
    std::unique_ptr<Resolved> resolved_;
    std::shared_ptr<bool> alive_;
};

template <>
float InputAction::ReadValue<float>() const;
template <>
Vector2 InputAction::ReadValue<Vector2>() const;
template <>
bool InputAction::ReadValue<bool>() const;
template <>
float InputAction::CallbackContext::ReadValue<float>() const;
template <>
Vector2 InputAction::CallbackContext::ReadValue<Vector2>() const;

class InputActionMap {
public:
    explicit InputActionMap(std::string name = "");
    ~InputActionMap();
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& name() const { return name_; }
    InputActionAsset* asset() const { return asset_; }
    // A new action; an action of the same name (case-insensitive) is refused (null).
    InputAction* AddAction(std::string name, InputActionType type = InputActionType::Value,
                           std::string binding = "", std::string expectedControlType = "");
    // By name, case-insensitive; null when there is none.
    InputAction* FindAction(std::string_view name) const;
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
    // Every action's bindings, in action order.
    std::vector<InputBinding> bindings() const;

    void Enable();
    void Disable();
    // True while any of its actions is enabled.
    bool enabled() const;

private:
    friend class InputActionAsset;
    std::string name_;
    InputActionAsset* asset_ = nullptr;
    std::vector<std::unique_ptr<InputAction>> actions_;
};

// A set of action maps, built in code or from the JSON text of an action set:
//   {"name": "PlayerControls",
//    "maps": [{"name": "GamePlay",
//              "actions": [{"name": "Left", "type": "Button", "expectedControlType": "Button",
//                           "initialStateCheck": false}],
//              "bindings": [{"name": "", "path": "<Gamepad>/dpad/left", "interactions": "",
//                            "processors": "", "groups": "", "action": "Left",
//                            "isComposite": false, "isPartOfComposite": false}]}],
//    "controlSchemes": []}
// Missing optional members take the defaults above; type is "Value", "Button" or
// "PassThrough".
class InputActionAsset {
public:
    explicit InputActionAsset(std::string name = "");
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    // Null, with the reason in `error`, for text that is not such an action set (bad JSON, a
    // map or action without a name, a duplicate name, an unknown type, a binding of an action
    // the map does not have).
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view json,
                                                      std::string* error = nullptr);

    const std::string& name() const { return name_; }
    InputActionMap* AddActionMap(std::string name);
    InputActionMap* FindActionMap(std::string_view name) const;
    // "Map/Action", or an action name looked up in every map in order; null when missing.
    InputAction* FindAction(std::string_view nameOrPath) const;
    const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }

    void Enable();
    void Disable();
    bool enabled() const;

private:
    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
};

}  // namespace engine
