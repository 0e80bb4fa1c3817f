/*
 * Runs the start-up steps behind a progress slider, then chooses the next scene. Each finished
 * step raises a count, which restarts the slider towards its new share of _fullValue. The
 * animation for the full count ends in ContinueToMainMenu, which leads to the age gate or, after
 * the tracking request, to the chooser. _fullValue must be set before the first step is counted,
 * as target and routing both depend on it.
 */
#include "frontend/SplashScene.h"

#include <algorithm>

#include "backend/AccountManager.h"
#include "crosspromo/CrossPromoManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Slider.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/GameSettings.h"
#include "framework/NetworkManager.h"
#include "framework/SceneController.h"
#include "saves/GameSave.h"
#include "services/AttManager.h"
#include "services/LegalFeeds.h"
#include "services/WebviewManager.h"

namespace {
using FlowVersion = GameConfigs::CONSENT_FLOW_VERSION;
constexpr int kNewAtt = static_cast<int>(FlowVersion::NEW_ATT);
}  // namespace

void SplashScene::Awake() {
    BaseGameScene::Awake();
    GetInfoNativeDevice::getNativeRender();
}

void SplashScene::OnEnable() {
    BaseGameScene::OnEnable();
    if (auto* gm = GameManager::instance()) gm->SetSplashScene(this);
}

void SplashScene::Start() {
    BaseGameScene::Start();
    StartCoroutine([this] { return StartUp(); });
}

engine::Routine SplashScene::StartUp() {
    if (auto* store = GameSave::Instance()) store->CopyFolderSaveToSaveUnderage();
    const bool online = NetworkManager::IsConnect();
    if (!online && GameConfigs::ConsentAccepted()) {
        _fullValue = 1;
        SetCountProcessInit(_countProcessInit + 1);
        co_return;
    }
    // Online the steps are legal feeds, links and the cross-promo wait; offline, just the first
    // two. Both callbacks of a call are raise, so either outcome counts.
    _fullValue = online ? 3 : 2;
    engine::Ref<SplashScene> self(this);
    auto raise = [self] {
        if (self) self->SetCountProcessInit(self->countProcessInit() + 1);
    };
    LegalFeeds::CheckForUpdateLegal(raise, raise);
    // Without the manager the step is counted by hand; otherwise the count would stop short and
    // the scene would never move on.
    if (auto* links = WebviewManager::instance())
        links->LoadLink(raise, raise);
    else
        raise();
    if (!online) co_return;
    double waited = 0;
    while (!CrossPromoManager::completedCreateGif) {
        waited += engine::Time::deltaTime();
        if (waited >= kCrossPromoWaitSeconds) break;
        co_await engine::NextFrame();
    }
    SetCountProcessInit(_countProcessInit + 1);
}

void SplashScene::SetCountProcessInit(int value) {
    _countProcessInit = value;
    if (_countCorou) StopCoroutine(_countCorou);
    // With _fullValue 3, a count of 2 aims at about 0.67, and 3 aims at 1 and routes.
    const float target = static_cast<float>(value) / static_cast<float>(std::max(1, _fullValue));
    const bool last = value >= _fullValue;
    _countCorou = StartCoroutine([this, target, last] { return AnimateSlider(target, last); });
}

engine::Routine SplashScene::AnimateSlider(float target, bool routeAtEnd) {
    double t = 0;
    while (true) {
        // Tested before t advances, so the slider's final position gets a frame before the route.
        if (t >= 1) {
            _countCorou = 0;
            if (routeAtEnd) ContinueToMainMenu();
            co_return;
        }
        t += engine::Time::deltaTime() / kSliderSeconds;
        if (_slider) {
            const float from = _slider->value();
            // Starts from the current value each frame: towards 1 from 0, t of 0.25 and then 0.5
            // gives 0.25 and then 0.625.
            _slider->SetValue(from + (target - from) * static_cast<float>(std::min(t, 1.0)));
        }
        co_await engine::NextFrame();
    }
}

void SplashScene::ContinueToMainMenu() {
    // More than one animation may end with a full count; only the first may route.
    if (routed_) return;
    routed_ = true;
    const auto* account = AccountManager::instance();
    const bool needsGate =
        (account ? account->UserAge() : -1) == -1 || GameConfigs::LegalReferenceUpdated() ||
        !GameConfigs::ConsentAccepted() || GameConfigs::ConsentFlowVersion() != kNewAtt ||
        GameConfigs::ConsentUpdated();
    if (needsGate) {
        // needsGate is already decided, so clearing the flag does not change this route.
        if (GameConfigs::ConsentUpdated()) GameConfigs::SetConsentUpdated(false);
        GameConfigs::SetConsentFlowVersion(kNewAtt);
        ShowNewScene(kAgeGateScene);
        return;
    }
    StartCoroutine([this] { return Route(); });
}

engine::Routine SplashScene::Route() {
    if (auto* att = AttManager::instance()) co_await att->RequestAuthorizationTracking(true);
    ShowNewScene(kChooserScene);
}

void SplashScene::ShowNewScene(const std::string& scene) {
    routedTo_ = scene;
    if (auto* controller = SceneController::instance()) controller->ChangeScene(scene);
}
