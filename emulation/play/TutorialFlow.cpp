/*
 * Shows one tutorial step at a time: it dims the screen, lifts the target object above the dimming
 * with a pulsing effect, and places a text beside it. PlayAction starts RunStep as a coroutine,
 * which arms the overlay button after a delay; a tap then leads to EndAction, which clears the
 * step and calls the caller's onDone. A caller chains steps by calling PlayAction from that
 * callback. The fields for the target, its effect and its canvas describe the current step and are
 * emptied by ClearHighlight.
 */
#include "emulation/play/TutorialFlow.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/RectLayout.h"
#include "input/ControlNavigationHandler.h"

namespace {
// Space between the highlight and the text, and between the text and the screen's edge, as a
// share of the screen's height.
constexpr float kTextGap = 0.025f;
}  // namespace

void HighlightParticle::Update() {
    if (!group && !glow) return;
    const double p = period > 0 ? period : 1.0;
    // Unscaled time keeps the pulse going when game time is stopped. With a period of 2 s, time 3
    // gives phase 0.5 and wave 1, so alpha is maxAlpha and scale is 1 + growth; at time 4 the wave
    // is back at 0.
    const double phase = std::fmod(engine::Time::unscaledTime(), p) / p;
    const float wave = static_cast<float>(0.5 - 0.5 * std::cos(phase * 2 * 3.14159265358979));
    const float alpha = minAlpha + (maxAlpha - minAlpha) * wave;
    if (group)
        group->alpha = alpha;
    else
        glow->canvasRenderer().SetAlpha(alpha);
    const float s = 1 + growth * wave;
    engine::GameObject* pulsing = group ? group->gameObject() : glow->gameObject();
    pulsing->rect().localScale = {s, s, 1};
}

void TutorialFlow::Awake() {
    CorvaneMonoSingleton<TutorialFlow>::Awake();
}

void TutorialFlow::Start() {
    auto* world = engine::World::Current();
    if (!world || instance() != this) return;  // a duplicate is on its way out
    listenedWorld_ = world;
    sceneLoadedListener_ = world->sceneLoaded.AddListener(
        [self = engine::Ref<TutorialFlow>(this)](engine::Scene*, engine::LoadSceneMode) {
            if (self) self->OnSceneLoaded();
        });
    // The scene that placed the overlay finished loading before it started.
    OnSceneLoaded();
}

void TutorialFlow::OnDestroy() {
    // The listener is removed only from the world it was added to; another current world means the
    // stored pointer is stale.
    if (listenedWorld_ && listenedWorld_ == engine::World::Current())
        listenedWorld_->sceneLoaded.RemoveListener(sceneLoadedListener_);
    listenedWorld_ = nullptr;
    sceneLoadedListener_ = 0;
    // The lifted object must not keep drawing above everything once the overlay is gone.
    ClearHighlight();
}

void TutorialFlow::OnSceneLoaded() {
    // A newly loaded scene may bring another main camera, so the overlay's canvas is pointed at
    // the current one.
    if (_canvas) _canvas->worldCamera = engine::Ref<engine::Camera>(engine::Camera::main());
}

void TutorialFlow::PlayAction(engine::GameObject* objAction, const std::string& textDisplay,
                              std::function<void()> onStart, std::function<void()> onDone) {
    engine::GameObject* self = gameObject();
    // On an inactive overlay the step is dropped and neither callback runs.
    if (!self || !self->activeInHierarchy()) return;
    // A step still showing gives way: its highlight goes and its own end never runs.
    if (step_) StopCoroutine(step_);
    step_ = 0;
    ClearHighlight();
    step_ = StartCoroutine(RunStep(engine::Ref<engine::GameObject>(objAction), textDisplay,
                                   std::move(onStart), std::move(onDone)));
}

// The parameters are taken by value because the coroutine still uses onDone after the wait, when
// the arguments of PlayAction are gone.
engine::Routine TutorialFlow::RunStep(engine::Ref<engine::GameObject> objAction,
                                      std::string textDisplay, std::function<void()> onStart,
                                      std::function<void()> onDone) {
    isInTutorial = true;
    if (onStart) onStart();

    // Removes the previous step's listener, so a tap during the delay does nothing.
    if (_btnOverlay) _btnOverlay->onClick.RemoveAllListeners();
    if (_txtDisplay) {
        _txtDisplay->text = textDisplay;
        _txtDisplay->gameObject()->SetActive(true);
    }
    if (_background) _background->SetActive(true);

    if (objAction) {
        if (highlightParticleTemplate) {
            if (engine::GameObject* ps =
                    engine::Instantiate(highlightParticleTemplate, objAction.get())) {
                ps->SetAsFirstSibling();
                particleObject_ = engine::Ref<engine::GameObject>(ps);
                psComponent = engine::Ref<HighlightParticle>(
                    ps->GetComponentInChildren<HighlightParticle>(true));
            }
        }
        // Drawn (and hit) above the dimming, in its own sorting order.
        auto* canvas = objAction->AddComponent<engine::Canvas>();
        canvas->overrideSorting = true;
        canvas->sortingOrder = kHighlightSortingOrder;
        cvComponent = engine::Ref<engine::Canvas>(canvas);
    }

    // Set before PlaceText, which reads it to find the side with more room.
    target_ = objAction;
    PlaceText();
    if (_btnOverlay) _btnOverlay->gameObject()->SetActive(true);
    if (auto* nav = ControlNavigationHandler::Instance()) nav->SetNewStateName(gameObject());

    // Keeps a tap meant for the game from dismissing the step as it appears.
    co_await engine::Seconds(kTapDelay);

    if (_btnOverlay) {
        _btnOverlay->onClick.AddListener([self = engine::Ref<TutorialFlow>(this), onDone] {
            if (self) self->EndAction(onDone);
        });
    }
    // The coroutine is finished, so EndAction and the next PlayAction have nothing to stop.
    step_ = 0;
}

engine::Rect TutorialFlow::HighlightedScreenRect() const {
    if (!target_) return {};
    engine::Rect r = engine::RectLayout::ScreenRect(*target_);
    if (particleObject_) {
        // The effect pulses up to (1 + growth) of its size around its centre.
        const engine::Rect fx = engine::RectLayout::ScreenRect(*particleObject_);
        const float grow = 1 + (psComponent ? std::max(0.0f, psComponent->growth) : 0.0f);
        const engine::Vector2 c = fx.center();
        // Dividing by the current scale takes out the pulse of the moment, so the text's place
        // does not depend on when it is measured. A width of 110 at scale 1.1 gives 100, and with
        // growth 0.2 the result is 120. The lower bound of 0.001 avoids dividing by zero.
        const float w = fx.width / std::max(1e-3f, particleObject_->rect().localScale.x) * grow;
        const float h = fx.height / std::max(1e-3f, particleObject_->rect().localScale.y) * grow;
        const float x0 = std::min(r.x, c.x - w / 2), y0 = std::min(r.y, c.y - h / 2);
        const float x1 = std::max(r.xMax(), c.x + w / 2), y1 = std::max(r.yMax(), c.y + h / 2);
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    return r;
}

void TutorialFlow::PlaceText() {
    if (!_txtDisplay) return;
    engine::GameObject* label = _txtDisplay->gameObject();
    engine::GameObject* parent = label->parent();
    if (!parent) return;
    const engine::Rect area = engine::RectLayout::ScreenRect(*parent);
    if (area.width <= 0 || area.height <= 0) return;
    auto& rt = label->rect();
    // With offset and size delta at zero, the anchors alone define the text's box.
    rt.anchoredPosition = {0, 0};
    rt.sizeDelta = {0, 0};
    const float gap = kTextGap * area.height;
    if (!target_) {
        rt.anchorMin = {0.1f, 0.3f};
        rt.anchorMax = {0.9f, 0.5f};
        _txtDisplay->alignment = engine::TextAnchor::MiddleCenter;
        return;
    }
    const engine::Rect lit = HighlightedScreenRect();
    const float above = area.yMax() - lit.yMax();
    const float below = lit.y - area.y;
    float y0, y1;
    // The larger side wins, and the text is aligned towards the highlight. In an area 1000 high
    // with the highlight from 100 to 300, above is 700 and below 100; the gap is 25, so the text
    // spans 325 to 975, as anchors 0.325 and 0.975.
    if (above >= below) {
        y0 = lit.yMax() + gap;
        y1 = area.yMax() - gap;
        _txtDisplay->alignment = engine::TextAnchor::LowerCenter;
    } else {
        y0 = area.y + gap;
        y1 = lit.y - gap;
        _txtDisplay->alignment = engine::TextAnchor::UpperCenter;
    }
    // When the highlight nearly fills the area, the two gaps do not fit; the box then shrinks to
    // zero height instead of turning upside down.
    if (y1 < y0) y1 = y0;
    rt.anchorMin = {0.05f, (y0 - area.y) / area.height};
    rt.anchorMax = {0.95f, (y1 - area.y) / area.height};
}

void TutorialFlow::ClearHighlight() {
    if (particleObject_) engine::Destroy(particleObject_.get());
    if (cvComponent) engine::Destroy(cvComponent.get());
    // Emptying the references makes a repeated call harmless, as when OnDestroy follows EndAction.
    particleObject_ = {};
    psComponent = {};
    cvComponent = {};
    target_ = {};
}

// Takes onDone by value, because removing the button's listeners can destroy the listener that
// held the original.
void TutorialFlow::EndAction(std::function<void()> onDone) {
    if (_txtDisplay) _txtDisplay->text.clear();
    if (_btnOverlay) _btnOverlay->onClick.RemoveAllListeners();
    if (_txtDisplay) _txtDisplay->gameObject()->SetActive(false);
    if (_btnOverlay) _btnOverlay->gameObject()->SetActive(false);
    if (_background) _background->SetActive(false);
    // A step still in its first second must not arm the overlay button later.
    if (step_) StopCoroutine(step_);
    step_ = 0;
    ClearHighlight();
    isInTutorial = false;
    // Runs last because it may start the next step through PlayAction; any cleanup after it would
    // wipe that new step and its isInTutorial flag.
    if (onDone) onDone();
}
