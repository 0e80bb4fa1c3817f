#pragma once

#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/EventData.h"

namespace engine {

// The UI's input hub: the selected object, pointer presses, drags and clicks found through
// the rect layout (UiTree::RaycastAll), and controller navigation. Tests and the desktop layer
// feed it pointer events at screen points (pixels, lower-left origin). Pointer events do
// nothing while the system is inactive or disabled.
class EventSystem : public Component {
public:
    // The first enabled event system, or null.
    static EventSystem* current();
    // The event system that woke last (alive or null).
    static EventSystem* lastWoken();

    Ref<GameObject> firstSelectedGameObject;
    bool sendNavigationEvents = true;
    float pixelDragThreshold = 10;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the current object and selects `obj` (null: none), telling both.
    void SetSelectedGameObject(GameObject* obj);
    bool alreadySelecting() const { return selecting_; }

    // Pointer input. PointerDown returns the object that took the press, PointerUp the object
    // clicked (null when the release was not a click). Click is a press and a release.
    GameObject* PointerDown(Vector2 position, int pointerId = PointerEventData::kMouse,
                            PointerButton button = PointerButton::Left);
    GameObject* PointerUp(Vector2 position, int pointerId = PointerEventData::kMouse,
                          PointerButton button = PointerButton::Left);
    void PointerMove(Vector2 position, int pointerId = PointerEventData::kMouse);
    GameObject* Click(Vector2 position, int pointerId = PointerEventData::kMouse);
    // A wheel turn over the point (positive y: away from the user).
    void Scroll(Vector2 position, Vector2 delta);
    // The object under the pointer, when it is over a graphic that takes hits.
    bool IsPointerOverGameObject(int pointerId = PointerEventData::kMouse) const;
    const PointerEventData* pointer(int pointerId) const;

    // Navigation on the selected object (while sendNavigationEvents); true when it was sent.
    // With nothing selected, a move selects firstSelectedGameObject.
    bool Move(MoveDirection direction);
    bool Submit();
    bool Cancel();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void UpdateHover(PointerEventData& e, GameObject* over);
    void ReleaseAll();

    Ref<GameObject> selected_;
    bool selecting_ = false;
    std::map<int, PointerEventData> pointers_;
    std::map<int, std::vector<Ref<GameObject>>> hovered_;
    std::map<int, bool> pressed_;
};

}  // namespace engine
