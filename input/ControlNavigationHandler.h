#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Selectable.h"
#include "framework/FrameworkSeams.h"

namespace engine {
class Button;
class EventSystem;
class ScrollRect;
}  // namespace engine

// Prepares controller navigation for each screen or dialog that becomes the current one
// ("state"): rewires the explicit links of its buttons past hidden ones and, 0.3 s later,
// selects its default button from the packaged table. Each frame it keeps a highlight frame
// on the selected button, plays the selection sound when the selection moves, scrolls a list
// to the selected button and restores a lost selection. In touch mode it only hides the frame.
class ControlNavigationHandler : public engine::Component, public IControllerNavigation {
public:
    static ControlNavigationHandler* Instance() { return _instance.get(); }
    static constexpr const char* controlnavigationfile = "Configs/controlnavigationfile";
    static constexpr double kFocusDelay = 0.3;

    // Scene data: the highlight frame's template and its extra offsets around buttons named
    // "Close" and "SignUp".
    engine::Prefab highLightTemplate;
    engine::Vector3 deltaClose;
    engine::Vector3 deltaSignUp;
    int sizeOver = 15;

    engine::Ref<engine::GameObject> currentState;
    engine::Ref<engine::GameObject> currentButton;
    engine::Ref<engine::GameObject> highLightObject;

    // Makes `state` the current screen or dialog of controller navigation.
    void SetNewStateName(engine::GameObject* state) override;
    void UpdateControlNavigate(engine::GameObject* state);
    // After 0.3 s the button becomes the event system's selected and first-selected object.
    void SetActiveObject(engine::GameObject* button);
    void UpdateHighLightObject(engine::GameObject* button);
    void CheckAndScrollFocus(engine::GameObject* button);
    void HideHighLightPointer();

    // Loads the table; an empty or missing one switches the handler off. True when there is
    // a table.
    bool LoadBaseData();
    // The default-button index of a state name, when the table has it.
    std::optional<int> DefaultIndexOf(const std::string& stateName) const;
    // The table name of a state: its object's name, or the active scene's for "Canvas".
    static std::string StateNameOf(const engine::GameObject* state);
    // Touch is in use: navigation then only hides the frame. Keys pressed after the last touch
    // or click count as a controller (a desktop's keyboard navigates menus as a pad does).
    static bool IsTouchInUse();
    static bool KeysUsedLast();

    void Awake() override;
    void Update() override;

private:
    engine::GameObject* EnsureHighLight();
    engine::Selectable* Resolve(engine::Selectable* from,
                                engine::Ref<engine::Selectable> engine::Navigation::*dir);
    void RememberWritten(engine::Selectable* s);
    const engine::Navigation& AuthoredLinks(engine::Selectable* s);
    static engine::EventSystem* Events();

    std::optional<std::map<std::string, int>> listBtnInStateDefault;
    engine::Ref<engine::ScrollRect> sr;
    std::vector<engine::Ref<engine::GameObject>> buttons;
    // Explicit links as the template set them, so a button hidden once is found again when shown.
    struct Links {
        engine::Ref<engine::Selectable> button;
        engine::Navigation authored;
        engine::Navigation written;
        bool hasWritten = false;
    };
    std::vector<Links> authored_;
    static inline engine::Ref<ControlNavigationHandler> _instance;
};
