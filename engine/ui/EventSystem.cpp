/*
 * Turns pointer positions and navigation commands into calls on the handler interfaces of UI
 * objects. Pointer input rebuilds the layouts, raycasts the point, and sends events to the first
 * hit or to the nearest object above it with a matching handler. State kept per pointer id links
 * the calls: what PointerDown records decides what PointerMove drags and what PointerUp clicks.
 * Navigation skips the raycast and goes to the selected object. Enabling and disabling maintain a
 * shared list of systems, whose front entry is the current one.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/UiTree.h"

namespace engine {

namespace {
// Enabled systems in the order they were enabled. The pointers are raw, so OnDisable has to take
// its entry out.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> all;
    return all;
}
Ref<EventSystem>& LastWoken() {
    static Ref<EventSystem> last;
    return last;
}
bool Contains(const std::vector<Ref<GameObject>>& v, GameObject* o) {
    return std::any_of(v.begin(), v.end(), [o](const Ref<GameObject>& r) { return r.get() == o; });
}
}  // namespace

// A system that is disabled and enabled again goes to the back of the list, so another enabled one
// becomes current.
EventSystem* EventSystem::current() {
    return Systems().empty() ? nullptr : Systems().front();
}
EventSystem* EventSystem::lastWoken() {
    return LastWoken().get();
}

// Waking is recorded apart from enabling: disabling the system leaves this reference as it is.
void EventSystem::Awake() {
    LastWoken() = this;
}

void EventSystem::OnEnable() {
    Systems().push_back(this);
}

// Held pointers are released while the system is still listed, so handlers called from ReleaseAll
// can still find it among the enabled systems. The selection is kept.
void EventSystem::OnDisable() {
    ReleaseAll();
    std::erase(Systems(), this);
}

// A selection made before Start wins over firstSelectedGameObject.
void EventSystem::Start() {
    if (firstSelectedGameObject && !selected_) SetSelectedGameObject(firstSelectedGameObject.get());
}

// Calls made from inside OnDeselect or OnSelect are ignored through selecting_, which stops
// handlers from recursing. A dead object counts as null, and selecting the current object again
// sends nothing.
void EventSystem::SetSelectedGameObject(GameObject* obj) {
    if (selecting_) return;
    if (obj && !obj->alive()) obj = nullptr;
    if (obj == selected_.get()) return;
    selecting_ = true;
    // Both handlers share this event, so a used mark set during OnDeselect is still there in
    // OnSelect.
    BaseEventData e;
    if (GameObject* old = selected_.get())
        ExecuteEvents::Execute<IDeselectHandler>(old,
                                                 [&](IDeselectHandler& h) { h.OnDeselect(e); });
    // Changed between the two events: OnDeselect still sees the old object as selected, OnSelect
    // sees the new one.
    selected_ = obj;
    if (obj) ExecuteEvents::Execute<ISelectHandler>(obj, [&](ISelectHandler& h) { h.OnSelect(e); });
    selecting_ = false;
}

// Compares the chain from the hit object up to its root with the chain stored for this pointer,
// and notifies just the difference. Moving from button A to button B in the same panel sends exit
// to A and enter to B; the panel is in both chains and hears nothing. A null object gives an empty
// chain, so everything hovered is exited.
void EventSystem::UpdateHover(PointerEventData& e, GameObject* over) {
    auto& old = hovered_[e.pointerId];
    std::vector<Ref<GameObject>> now;
    for (GameObject* o = over; o; o = o->parent()) now.emplace_back(o);
    // Iterates over a copy, because an exit handler may feed in another pointer event that
    // replaces the stored list. Exits run from the innermost object outwards.
    for (auto& r : std::vector<Ref<GameObject>>(old))
        if (GameObject* o = r.get(); o && !Contains(now, o))
            ExecuteEvents::Execute<IPointerExitHandler>(
                o, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    // The chain was built from child to root, so walking it backwards lets parents hear the enter
    // before their children.
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (GameObject* o = it->get(); o && !Contains(old, o))
            ExecuteEvents::Execute<IPointerEnterHandler>(
                o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
    old = std::move(now);
    e.pointerEnter = over;
}

// Starts a press: hover is updated first, then the selection, then the press and drag targets are
// looked up separately, so they may be different objects. This method can clear the selection but
// does not select the pressed object; a handler has to do that.
GameObject* EventSystem::PointerDown(Vector2 position, int pointerId, PointerButton button) {
    if (!isActiveAndEnabled()) return nullptr;
    // The immediate-mode GUI is drawn on top and hit first.
    if (button == PointerButton::Left && ImmediateGui::OnPointerDown(position, pointerId))
        return nullptr;
    // Rects must be current before the raycast, or the hit would be judged against old positions.
    UiTree::RebuildLayouts();
    PointerEventData& e = pointers_[pointerId];
    e.pointerId = pointerId;
    e.button = button;
    // Has to be computed before the next line overwrites the previous position.
    e.delta = position - e.position;
    e.position = e.pressPosition = position;
    e.eligibleForClick = true;
    e.dragging = false;
    // Reset before handlers run, so one that clears it during this press affects the threshold
    // test in PointerMove.
    e.useDragThreshold = true;
    e.used = false;
    auto hits = UiTree::RaycastAll(position);
    // With no hit, the empty result makes the object null, and the searches for press and drag
    // targets below then find nothing.
    e.pointerCurrentRaycast = e.pointerPressRaycast = hits.empty() ? RaycastResult{} : hits.front();
    GameObject* over = e.pointerCurrentRaycast.gameObject.get();
    UpdateHover(e, over);
    pressed_[pointerId] = true;

    // A press on something that cannot be selected ends the selection.
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != selected_.get())
        SetSelectedGameObject(nullptr);

    GameObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    // An object that handles clicks but not presses still becomes the press target; otherwise
    // PointerUp would have nothing to compare and could not click it.
    if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    double now = Time::unscaledTime();
    if (press && press == e.pointerPress.get() && now - e.clickTime < 0.3)
        ++e.clickCount;
    else
        e.clickCount = 1;
    e.clickTime = now;
    // Assigned after OnPointerDown has run, so that handler does not yet see the new press target
    // in the event.
    e.pointerPress = press;
    e.rawPointerPress = over;
    // Only a candidate so far: dragging begins in PointerMove once the pointer has travelled far
    // enough.
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    e.pointerDrag = drag;
    if (drag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    return press;
}

void EventSystem::PointerMove(Vector2 position, int pointerId) {
    if (!isActiveAndEnabled()) return;
    UiTree::RebuildLayouts();
    PointerEventData& e = pointers_[pointerId];
    e.pointerId = pointerId;
    e.delta = position - e.position;
    e.position = position;
    auto hits = UiTree::RaycastAll(position);
    e.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    UpdateHover(e, e.pointerCurrentRaycast.gameObject.get());
    // Hover is tracked without a press, but the drag steps below need one. Looking up an unknown
    // id adds it as not pressed.
    if (!pressed_[pointerId] || !e.pointerDrag) return;
    GameObject* drag = e.pointerDrag.get();
    if (!drag) return;
    if (!e.dragging) {
        // Distance is measured from the press point, not from the last move, so slow movement adds
        // up. With a threshold of 10, a pointer 6 pixels away waits, and one at exactly 10 starts
        // the drag.
        float moved = Vector2::Distance(e.pressPosition, position);
        if (e.useDragThreshold && moved < pixelDragThreshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag,
                                                  [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        e.dragging = true;
    }
    // A drag taken by another object ends the press: no click follows.
    if (e.pointerPress && e.pointerPress.get() != drag) {
        // The pressed object gets its release now, and clearing the reference keeps PointerUp from
        // sending a second one. When press and drag target are the same object, this block is
        // skipped and the press stays in force.
        ExecuteEvents::Execute<IPointerUpHandler>(e.pointerPress.get(),
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress.reset();
        e.rawPointerPress.reset();
    }
    ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
}

// Sends the release, then the click, then the end of the drag, and clears the press state last so
// that handlers can still read it.
GameObject* EventSystem::PointerUp(Vector2 position, int pointerId, PointerButton button) {
    if (!isActiveAndEnabled()) return nullptr;
    if (button == PointerButton::Left && ImmediateGui::OnPointerUp(position, pointerId))
        return nullptr;
    UiTree::RebuildLayouts();
    // This reference stays valid through the nested PointerMove, since inserting into a std::map
    // does not move its elements.
    PointerEventData& e = pointers_[pointerId];
    if (!pressed_[pointerId]) return nullptr;
    // A release at a new point is first played as a move, so it can still start or continue a drag
    // and cancel the click.
    if (position != e.position) PointerMove(position, pointerId);
    e.pointerId = pointerId;
    e.button = button;
    e.delta = position - e.position;
    e.position = position;
    auto hits = UiTree::RaycastAll(position);
    e.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    GameObject* over = e.pointerCurrentRaycast.gameObject.get();
    pressed_[pointerId] = false;

    // The release goes to the object that took the press, even if the pointer has since left it.
    GameObject* press = e.pointerPress.get();
    if (press)
        ExecuteEvents::Execute<IPointerUpHandler>(press,
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    GameObject* clicked = nullptr;
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // A click needs the object that took the press to be the nearest click handler at the release
    // point too. Pressing one button and releasing over another clicks neither.
    if (press && press == clickHandler && e.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(
            press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
        clicked = press;
    }
    if (GameObject* drag = e.pointerDrag.get(); drag && e.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    e.eligibleForClick = false;
    e.pointerPress.reset();
    e.rawPointerPress.reset();
    e.pointerDrag.reset();
    e.dragging = false;
    // A finger that lifts leaves; the mouse stays where it is.
    UpdateHover(e, pointerId == PointerEventData::kMouse ? over : nullptr);
    return clicked;
}

GameObject* EventSystem::Click(Vector2 position, int pointerId) {
    PointerDown(position, pointerId);
    return PointerUp(position, pointerId);
}

void EventSystem::Scroll(Vector2 position, Vector2 delta) {
    if (!isActiveAndEnabled()) return;
    UiTree::RebuildLayouts();
    // Works on a copy, so the wheel's position and delta do not alter the tracked mouse state.
    PointerEventData e = pointers_[PointerEventData::kMouse];
    e.position = position;
    e.scrollDelta = delta;
    auto hits = UiTree::RaycastAll(position);
    GameObject* over = hits.empty() ? nullptr : hits.front().gameObject.get();
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(over,
                                                    [&](IScrollHandler& h) { h.OnScroll(e); });
}

// Answers from the last hover update without a new raycast. An unknown pointer id gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pointerEnter;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

bool EventSystem::Move(MoveDirection direction) {
    if (!isActiveAndEnabled() || !sendNavigationEvents) return false;
    GameObject* sel = selected_.get();
    // The move that restores a selection is used up by doing so; the next one reaches the selected
    // object.
    if (!sel || !sel->activeInHierarchy()) {
        if (firstSelectedGameObject && firstSelectedGameObject->activeInHierarchy()) {
            SetSelectedGameObject(firstSelectedGameObject.get());
            return true;
        }
        return false;
    }
    AxisEventData e;
    e.moveDir = direction;
    switch (direction) {
        case MoveDirection::Left:
            e.moveVector = {-1, 0};
            break;
        case MoveDirection::Right:
            e.moveVector = {1, 0};
            break;
        case MoveDirection::Up:
            e.moveVector = {0, 1};
            break;
        case MoveDirection::Down:
            e.moveVector = {0, -1};
            break;
        // The vector stays at its default, and the event is still sent.
        case MoveDirection::None:
            break;
    }
    return ExecuteEvents::Execute<IMoveHandler>(sel, [&](IMoveHandler& h) { h.OnMove(e); });
}

// Sent to the selected object itself, not to its parents; false when it has no enabled handler.
bool EventSystem::Submit() {
    if (!isActiveAndEnabled() || !sendNavigationEvents || !selected_) return false;
    BaseEventData e;
    return ExecuteEvents::Execute<ISubmitHandler>(selected_.get(),
                                                  [&](ISubmitHandler& h) { h.OnSubmit(e); });
}

bool EventSystem::Cancel() {
    if (!isActiveAndEnabled() || !sendNavigationEvents || !selected_) return false;
    BaseEventData e;
    return ExecuteEvents::Execute<ICancelHandler>(selected_.get(),
                                                  [&](ICancelHandler& h) { h.OnCancel(e); });
}

// Ends presses and running drags without a click, then forgets all pointers. Hovered objects get
// no exit event.
void EventSystem::ReleaseAll() {
    for (auto& [id, e] : pointers_) {
        if (pressed_[id]) {
            if (GameObject* press = e.pointerPress.get())
                ExecuteEvents::Execute<IPointerUpHandler>(
                    press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
            if (GameObject* drag = e.pointerDrag.get(); drag && e.dragging)
                ExecuteEvents::Execute<IEndDragHandler>(
                    drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
        }
    }
    pointers_.clear();
    pressed_.clear();
    hovered_.clear();
}

}  // namespace engine
