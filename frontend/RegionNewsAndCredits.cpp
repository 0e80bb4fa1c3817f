/*
 * Opens the news page from a coroutine and keeps the unread badge in step with the account's flag.
 * A press starts OpenURL, which waits until the input mode lets it go on, then clears the flag,
 * refreshes the badge, opens the link and plays a sound.
 */
#include "frontend/RegionNewsAndCredits.h"

#include "backend/AccountManager.h"
#include "engine/core/World.h"
#include "engine/input/InputAction.h"
#include "engine/input/UIInputModule.h"
#include "engine/io/Device.h"
#include "framework/AudioController.h"
#include "framework/GameManager.h"
#include "input/GameInputController.h"
#include "services/AnalyticsManager.h"
#include "services/WebviewManager.h"

namespace {

// Whether the UI's "Submit" of the event system's input module was released this frame.
bool SubmitReleasedThisFrame() {
    // A null at any step of this chain counts as not released, so the HANDHELD wait goes on.
    engine::World* world = engine::World::Current();
    engine::GameObject* events = world ? world->Find("EventSystem") : nullptr;
    auto* module = events ? events->GetComponent<engine::UIInputModule>() : nullptr;
    engine::InputAction* submit = module ? module->actionsAsset().FindAction("Submit") : nullptr;
    return submit && submit->WasReleasedThisFrame();
}

}  // namespace

void RegionNewsAndCredits::RefreshAlert() {
    auto* account = AccountManager::instance();
    if (_alertNews) _alertNews->SetActive(account && account->IsNewNews());
}

void RegionNewsAndCredits::OnBtnNewsClicked() {
    StartCoroutine(OpenURL());
}

engine::Routine RegionNewsAndCredits::OpenURL() {
    for (;;) {
        // Read again each frame, so a switch to TOUCH during the wait ends it.
        const InputMode mode = GameInputController::currentInputMode;
        if (mode == InputMode::TOUCH) break;
        if (mode == InputMode::HANDHELD && SubmitReleasedThisFrame()) break;
        co_await engine::NextFrame();
    }
    if (auto* analytics = AnalyticsManager::instance()) analytics->EmulationBoot();
    // Must come before RefreshAlert, which reads the flag back to hide the badge.
    if (auto* account = AccountManager::instance()) account->SetIsNewNews(false);
    RefreshAlert();
    if (auto* web = WebviewManager::instance()) engine::Application::OpenURL(web->LinkNews());
    auto* gm = GameManager::instance();
    if (gm && gm->SOUND_ENABLE())
        if (auto* audio = AudioController::instance()) audio->PlaySfx(SFX_ID::OPEN);
}
