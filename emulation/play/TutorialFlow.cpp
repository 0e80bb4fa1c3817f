#include "emulation/play/TutorialFlow.h"

#include <cmath>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "input/ControlNavigationHandler.h"

void HighlightParticle::Update() {
    if (!glow) return;
    const double p = period > 0 ? period : 1.0;
    const double phase = std::fmod(engine::Time::unscaledTime(), p) / p;
    const float wave = static_cast<float>(0.5 - 0.5 * std::cos(phase * 2 * 3.14159265358979));
    glow->canvasRenderer().SetAlpha(minAlpha + (maxAlpha - minAlpha) * wave);
    const float s = 1 + growth * wave;
    glow->gameObject()->rect().localScale = {s, s, 1};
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
    if (listenedWorld_ && listenedWorld_ == engine::World::Current())
        listenedWorld_->sceneLoaded.RemoveListener(sceneLoadedListener_);
    listenedWorld_ = nullptr;
    sceneLoadedListener_ = 0;
    // The lifted object must not keep drawing above everything once the overlay is gone.
    ClearHighlight();
}

void TutorialFlow::OnSceneLoaded() {
    if (_canvas) _canvas->worldCamera = engine::Ref<engine::Camera>(engine::Camera::main());
}

void TutorialFlow::PlayAction(engine::GameObject* objAction, const std::string& textDisplay,
                              std::function<void()> onStart, std::function<void()> onDone) {
    engine::GameObject* self = gameObject();
    if (!self || !self->activeInHierarchy()) return;
    // A step still showing gives way: its highlight goes and its own end never runs.
    if (step_) StopCoroutine(step_);
    step_ = 0;
    ClearHighlight();
    step_ = StartCoroutine(RunStep(engine::Ref<engine::GameObject>(objAction), textDisplay,
                                   std::move(onStart), std::move(onDone)));
}

engine::Routine TutorialFlow::RunStep(engine::Ref<engine::GameObject> objAction,
                                      std::string textDisplay, std::function<void()> onStart,
                                      std::function<void()> onDone) {
    isInTutorial = true;
    if (onStart) onStart();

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

    if (_btnOverlay) _btnOverlay->gameObject()->SetActive(true);
    if (auto* nav = ControlNavigationHandler::Instance()) nav->SetNewStateName(gameObject());

    co_await engine::Seconds(kTapDelay);

    if (_btnOverlay) {
        _btnOverlay->onClick.AddListener([self = engine::Ref<TutorialFlow>(this), onDone] {
            if (self) self->EndAction(onDone);
        });
    }
    step_ = 0;
}

void TutorialFlow::ClearHighlight() {
    if (particleObject_) engine::Destroy(particleObject_.get());
    if (cvComponent) engine::Destroy(cvComponent.get());
    particleObject_ = {};
    psComponent = {};
    cvComponent = {};
}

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
    if (onDone) onDone();
}
