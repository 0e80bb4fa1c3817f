#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventData.h"

namespace engine {

class Graphic;
class Selectable;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;  // real time
};

// Where controller navigation goes from a selectable. Explicit uses the four links;
// Automatic picks the nearest selectable in the direction (Horizontal and Vertical only
// along their axis); None goes nowhere.
struct Navigation {
    enum class Mode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
    Mode mode = Mode::Automatic;
    bool wrapAround = false;
    Ref<Selectable> selectOnUp;
    Ref<Selectable> selectOnDown;
    Ref<Selectable> selectOnLeft;
    Ref<Selectable> selectOnRight;
};

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

// Base of the widgets a player presses and selects. `interactable` is apart from the
// component's enabled flag: a disabled or inactive selectable does nothing, an enabled one
// that is not interactable (itself or through a canvas group) shows as disabled and ignores
// input. The target graphic's tint follows the state.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
public:
    enum class Transition { None = 0, ColorTint = 1 };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;  // the graphic on the same object when none is set
    Navigation navigation;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // Interactable, and every canvas group above allows interaction.
    bool IsInteractable() const;
    // Active in the hierarchy and enabled.
    bool IsActive() const { return isActiveAndEnabled(); }
    // Makes this the event system's selected object.
    void Select();

    SelectionState currentSelectionState() const;
    bool isPointerDown() const { return pointerDown_; }
    bool isPointerInside() const { return pointerInside_; }
    bool hasSelection() const { return hasSelection_; }

    Selectable* FindSelectableOnUp() const;
    Selectable* FindSelectableOnDown() const;
    Selectable* FindSelectableOnLeft() const;
    Selectable* FindSelectableOnRight() const;
    // The nearest active, interactable selectable in a screen direction.
    Selectable* FindSelectable(Vector2 direction) const;
    // Every active, enabled selectable.
    static const std::vector<Selectable*>& allSelectables();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnMove(AxisEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Canvas groups change without telling; the state is checked again each frame. A subclass
    // that replaces LateUpdate calls this one.
    void LateUpdate() override;

protected:
    // Shows a state (the tint of the target graphic); subclasses may show it otherwise.
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransitionToSelectionState(bool instant = false);
    void Navigate(Selectable* target);

private:
    bool interactable_ = true;
    bool pointerDown_ = false;
    bool pointerInside_ = false;
    bool hasSelection_ = false;
    SelectionState shown_ = SelectionState::Normal;
    bool shownOnce_ = false;
};

}  // namespace engine
