/*
 * Turns a newly shown screen into focus and a moving highlight. SetNewStateName rewires the
 * screen's buttons and schedules the default one through SetActiveObject, which only changes the
 * event system's selection. Update then compares that selection with currentButton each frame and
 * calls UpdateHighLightObject when they differ, so pad moves and scheduled focus take the same
 * path. The authored_ records keep every rewiring based on the template links instead of on
 * earlier results.
 */
#include "input/ControlNavigationHandler.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputDevice.h"
#include "engine/io/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "framework/EventSystemV2.h"
#include "framework/Installed.h"
#include "input/GameInputController.h"
#include "input/InputSeams.h"
#include "input/TouchControlManager.h"

using engine::GameObject;
using engine::Navigation;
using engine::Selectable;

namespace {

// Accepts only text that is an integer from end to end: "3" passes, while "", " 3", "+3" and "3.0"
// fail. On failure out may still have been written.
bool ParseInt32(const std::string& t, int& out) {
    const char* b = t.data();
    const char* e = b + t.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return b != e && ec == std::errc() && p == e;
}

bool SameLinks(const Navigation& a, const Navigation& b) {
    return a.mode == b.mode && a.wrapAround == b.wrapAround &&
           a.selectOnUp.get() == b.selectOnUp.get() &&
           a.selectOnDown.get() == b.selectOnDown.get() &&
           a.selectOnLeft.get() == b.selectOnLeft.get() &&
           a.selectOnRight.get() == b.selectOnRight.get();
}

std::vector<engine::Button*> ButtonsUnder(GameObject* obj) {
    return obj ? obj->GetComponentsInChildren<engine::Button>(false)
               : std::vector<engine::Button*>{};
}

}  // namespace

// Registration comes before the load because LoadBaseData may deactivate this object; it can still
// be reached then, but UpdateControlNavigate returns early.
void ControlNavigationHandler::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    _instance = engine::Ref<ControlNavigationHandler>(this);
    Installed<IControllerNavigation>::Set(this, this);
    LoadBaseData();
}

// A missing or empty table deactivates the object. A malformed one leaves it active without a
// table, so links are still rewired and the highlight still follows the selection, but no default
// button is chosen.
bool ControlNavigationHandler::LoadBaseData() {
    listBtnInStateDefault.reset();
    auto text = engine::Resources::LoadText(controlnavigationfile);
    if (!text || text->empty()) {
        engine::Log::Warning("no controller navigation table; navigation is off");
        gameObject()->SetActive(false);
        return false;
    }
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::Error("the controller navigation table is not a JSON object");
        return false;
    }
    std::map<std::string, int> table;
    for (auto& [key, value] : doc.items()) {
        // Strings and numbers are both accepted, so "2" and 2 give 2. A value of another kind
        // becomes empty text and ends up as 0.
        std::string t =
            value.is_string() ? value.get<std::string>() : (value.is_number() ? value.dump() : "");
        int index = 0;
        // The reset is needed because a failed parse can leave a partial number: "2.5" puts 2 into
        // index before the rest is rejected.
        if (!ParseInt32(t, index)) index = 0;  // text that is not an integer counts as 0
        table[key] = index;
    }
    listBtnInStateDefault = std::move(table);
    return true;
}

// No value means there is no table or no such entry, which the caller treats differently from a
// stored negative index.
std::optional<int> ControlNavigationHandler::DefaultIndexOf(const std::string& stateName) const {
    if (!listBtnInStateDefault) return std::nullopt;
    auto it = listBtnInStateDefault->find(stateName);
    if (it == listBtnInStateDefault->end()) return std::nullopt;
    return it->second;
}

std::string ControlNavigationHandler::StateNameOf(const GameObject* state) {
    if (!state) return "";
    if (state->name() == "Canvas")
        if (auto* w = engine::World::Current(); w && w->activeScene())
            return w->activeScene()->name();
    return state->name();
}

engine::EventSystem* ControlNavigationHandler::Events() {
    if (auto* es = EventSystemV2::ESV2()) return es;
    return engine::EventSystem::current();
}

// Compares the time of the last key with the later of touch and mouse. With keys at 12.5, touch at
// 10 and mouse at 12, the keys win; a tie goes to the pointer.
bool ControlNavigationHandler::KeysUsedLast() {
    auto* keyboard = engine::Keyboard::current();
    if (!keyboard || keyboard->lastUpdateTime() <= 0) return false;
    double pointer = 0;
    if (auto* ts = engine::Touchscreen::current())
        pointer = std::max(pointer, ts->lastUpdateTime());
    if (auto* mouse = engine::Mouse::current())
        pointer = std::max(pointer, mouse->lastUpdateTime());
    return keyboard->lastUpdateTime() > pointer;
}

bool ControlNavigationHandler::IsTouchInUse() {
    // Keys navigate as a controller does, until the next touch or click.
    if (KeysUsedLast()) return false;
    // An enabled GameInputController decides alone; TouchControlManager is asked only when there
    // is none or it is disabled.
    if (auto* input = GameInputController::instance(); input && input->enabled())
        return GameInputController::currentInputMode != InputMode::HANDHELD;
    return TouchControlManager::IsUseTouchControl();
}

// ---- links

const Navigation& ControlNavigationHandler::AuthoredLinks(Selectable* s) {
    // Records whose button is gone are dropped on each call. This erase and the push_back below
    // can move the elements, so a returned reference holds only until the next call; Resolve
    // copies the pointer out at once.
    std::erase_if(authored_, [](const Links& l) { return !l.button; });
    for (auto& l : authored_) {
        if (l.button.get() != s) continue;
        // Links changed by their screen since we wrote them are the new template.
        if (l.hasWritten && !SameLinks(s->navigation, l.written)) {
            l.authored = s->navigation;
            l.hasWritten = false;
        }
        return l.authored;
    }
    // On first sight the present links become the template, so this has to run before
    // UpdateControlNavigate assigns its own links to the button.
    authored_.push_back({engine::Ref<Selectable>(s), s->navigation, {}, false});
    return authored_.back().authored;
}

// Call it after the new links are assigned, as it copies them from the button. The copy lets
// AuthoredLinks tell this class's own rewrite from a change made by the screen.
void ControlNavigationHandler::RememberWritten(Selectable* s) {
    for (auto& l : authored_)
        if (l.button.get() == s) {
            l.written = s->navigation;
            l.hasWritten = true;
            return;
        }
}

// Follows one direction through the template links of hidden buttons to the first active one. If A
// leads to a hidden B and B to C, A gets C; once B is shown, the next rewiring gives B again. A
// chain that runs out gives null.
Selectable* ControlNavigationHandler::Resolve(Selectable* start,
                                              engine::Ref<Selectable> Navigation::*dir) {
    std::vector<Selectable*> visited{start};
    Selectable* next = (AuthoredLinks(start).*dir).get();
    while (next && !next->gameObject()->activeInHierarchy()) {
        // A chain that comes back to a button already passed leads nowhere.
        if (std::find(visited.begin(), visited.end(), next) != visited.end()) return nullptr;
        visited.push_back(next);
        next = (AuthoredLinks(next).*dir).get();
    }
    // The chain passed at least one hidden button and came back to its start, so there is no
    // neighbour. A button linked directly to itself has only one visited entry and keeps that
    // link.
    if (next == start && visited.size() > 1) return nullptr;
    return next;
}

void ControlNavigationHandler::SetNewStateName(GameObject* state) {
    currentState = engine::Ref<GameObject>(state);
    UpdateControlNavigate(state);
}

void ControlNavigationHandler::UpdateControlNavigate(GameObject* state) {
    if (!state || !isActiveAndEnabled()) return;
    auto list = ButtonsUnder(state);
    for (auto* b : list) {
        // Hidden buttons keep their links untouched, and buttons in other navigation modes are
        // left to the event system.
        if (!b->gameObject()->activeInHierarchy() ||
            b->navigation.mode != Navigation::Mode::Explicit)
            continue;
        AuthoredLinks(b);
        Navigation nav;
        nav.mode = Navigation::Mode::Explicit;
        nav.wrapAround = false;
        nav.selectOnUp = Resolve(b, &Navigation::selectOnUp);
        nav.selectOnDown = Resolve(b, &Navigation::selectOnDown);
        nav.selectOnLeft = Resolve(b, &Navigation::selectOnLeft);
        nav.selectOnRight = Resolve(b, &Navigation::selectOnRight);
        b->navigation = nav;
        RememberWritten(b);
    }

    const std::string key = StateNameOf(state);
    auto index = DefaultIndexOf(key);
    // With no entry the rewired links stay in place and the selection is left as it was, unlike
    // the negative entry below, which clears it.
    if (!index) {
        engine::Log::Info("controller navigation: no default button for '" + key + "'");
        return;
    }
    auto* es = Events();
    // A negative entry, or a screen without buttons: nothing to focus.
    if (*index < 0 || list.empty()) {
        if (es) {
            es->SetSelectedGameObject(nullptr);
            es->firstSelectedGameObject = nullptr;
        }
        return;
    }
    // The index counts all buttons in the list, including those not rewired above. One past the
    // end takes the last button: 5 in a list of 3 becomes 2.
    const int i = std::min(*index, static_cast<int>(list.size()) - 1);
    // Emptied so that Update does not put the previous screen's button back if the selection is
    // empty during the focus delay.
    currentButton.reset();
    SetActiveObject(list[i]->gameObject());
}

void ControlNavigationHandler::SetActiveObject(GameObject* button) {
    engine::Ref<GameObject> target(button);
    // The lambda holds a reference object instead of a raw pointer, so a button that goes away
    // during the delay is noticed. The event system is looked up when the delay ends, as it may
    // have changed by then.
    Invoke(
        [target] {
            auto* es = Events();
            if (!es || !target) return;
            es->SetSelectedGameObject(target.get());
            es->firstSelectedGameObject = target;
        },
        kFocusDelay);
}

// ---- the highlight frame

GameObject* ControlNavigationHandler::EnsureHighLight() {
    // While visible the frame is a child of a button and can vanish with that button's screen; an
    // empty reference then leads to a new frame.
    if (auto* frame = highLightObject.get()) return frame;
    GameObject* frame = highLightTemplate ? engine::Instantiate(highLightTemplate, gameObject())
                                          : GameObject::Create("HighLight", gameObject());
    highLightObject = engine::Ref<GameObject>(frame);
    return frame;
}

// Runs every frame in touch mode, so both tests avoid repeated work. Moving the frame back under
// this object, which outlives scene changes, takes it out of the screen's hierarchy.
void ControlNavigationHandler::HideHighLightPointer() {
    GameObject* frame = EnsureHighLight();
    if (frame->activeSelf()) frame->SetActive(false);
    if (frame->parent() != gameObject()) frame->SetParent(gameObject());
}

void ControlNavigationHandler::UpdateHighLightObject(GameObject* button) {
    currentButton = engine::Ref<GameObject>(button);
    if (!button) {
        HideHighLightPointer();
        if (auto* es = Events()) es->SetSelectedGameObject(nullptr);
        return;
    }
    GameObject* frame = EnsureHighLight();
    frame->SetActive(true);
    auto* ts = engine::Touchscreen::current();
    auto* mouse = engine::Mouse::current();
    const bool fingerDown = ts && ts->pressedCount() > 0;
    const bool mouseDown = mouse && mouse->leftButton().isPressed();
    // Scrolling is skipped during a press, as the list would otherwise shift under the finger or
    // mouse, and also when the current state is named "Canvas".
    if (!fingerDown && !mouseDown && !(currentState && currentState->name() == "Canvas"))
        CheckAndScrollFocus(button);

    frame->SetParent(button);
    auto& rt = frame->rect();
    rt.pivot = button->rect().pivot;
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.localScale = {1, 1, 1};
    rt.anchoredPosition = {0, 0};
    rt.positionZ = 0;
    engine::Vector3 shift;
    if (button->name() == "Close")
        shift = deltaClose;
    else if (button->name() == "SignUp")
        shift = deltaSignUp;
    rt.anchoredPosition = {shift.x, shift.y};
    rt.positionZ = shift.z;
    // With the anchors stretched over the parent, sizeDelta is added to the parent's size: at 15,
    // a 200 by 60 button gets a 215 by 75 frame.
    rt.sizeDelta = {static_cast<float>(sizeOver), static_cast<float>(sizeOver)};
}

void ControlNavigationHandler::CheckAndScrollFocus(GameObject* button) {
    // Works only for the layout where the button's parent is the list and the list's parent
    // carries the ScrollRect; elsewhere nothing scrolls.
    GameObject* list = button ? button->parent() : nullptr;
    GameObject* view = list ? list->parent() : nullptr;
    auto* scroll = view ? view->GetComponent<engine::ScrollRect>() : nullptr;
    if (!scroll) return;
    auto collect = [&] {
        buttons.clear();
        for (auto* b : ButtonsUnder(list)) buttons.emplace_back(b->gameObject());
    };
    // The buttons are collected once per ScrollRect and reused while focus stays inside it.
    if (scroll != sr.get()) {
        sr = engine::Ref<engine::ScrollRect>(scroll);
        collect();
    }
    auto find = [&] {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].get() == button) return static_cast<int>(i);
        return -1;
    };
    int i = find();
    if (i < 0) {  // the list changed since it was collected
        collect();
        i = find();
        if (i < 0) return;
    }
    const int n = static_cast<int>(buttons.size());
    // Position 1 is the top and 0 the bottom. Of five buttons, index 0 gives 1, index 1 gives 0.75
    // and index 4 gives 0. A single button gives 1, which avoids dividing by zero.
    const float position = n <= 1 ? 1.0f : 1.0f - static_cast<float>(i) / static_cast<float>(n - 1);
    scroll->SetVerticalNormalizedPosition(engine::Clamp01(position));
}

// ---- per frame

void ControlNavigationHandler::Update() {
    auto* es = Events();
    if (!es) {
        // Clears currentButton as well, so this runs once and not in each frame without an event
        // system.
        if (currentButton) UpdateHighLightObject(nullptr);
        return;
    }
    // Returns before the selection is examined, so currentButton survives touch use and can be
    // restored when keys or a pad take over.
    if (IsTouchInUse()) {
        HideHighLightPointer();
        return;
    }
    GameObject* selected = es->currentSelectedGameObject();
    if (selected && selected != currentButton.get()) {
        if (InputHooks::SoundOn() && InputHooks::playSelectSound) InputHooks::playSelectSound();
        UpdateHighLightObject(selected);
    } else if (!selected && currentButton) {
        // The selection was lost (a press elsewhere): put it back.
        es->SetSelectedGameObject(currentButton.get());
        es->firstSelectedGameObject = currentButton;
        // With currentButton empty, the next frame sees the restored selection as a change and
        // brings the frame back through the branch above.
        currentButton.reset();
    }
}
