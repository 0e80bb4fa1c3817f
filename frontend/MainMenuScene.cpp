/*
 * Runs the main menu from its first frame to the change back to the title choice. MenuStart
 * launches coroutines for the banner, the silent sign-in and the first-launch or offline step;
 * Update then polls keys, the transfer prompt and the news. The sign-in and first-launch
 * coroutines are tied together by isSigningServer on the services object. Callbacks that may
 * arrive late hold an engine::Ref and test it, because the scene can be gone by then.
 * _lockAllButtons keeps a quick second press of back, start or sign-up from acting.
 */
#include "frontend/MainMenuScene.h"

#include <algorithm>
#include <vector>

#include "backend/AccountManager.h"
#include "backend/ServicesManager.h"
#include "crosspromo/CrossPromoManager.h"
#include "crosspromo/CrossPromoPane.h"
#include "engine/core/GameObject.h"
#include "engine/core/Memory.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputDevice.h"
#include "engine/input/UIActions.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Selectable.h"
#include "framework/AgeGatePolicy.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/DialogOpener.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "framework/SceneController.h"
#include "frontend/MainMenuAnimator.h"
#include "frontend/RegionStart.h"
#include "input/GameInputController.h"
#include "saves/GameSave.h"
#include "services/AdsManager.h"
#include "services/FirebaseManager.h"
#include "services/KestrelAdsBannerController.h"
#include "services/NotificationManager.h"
#include "services/WebviewManager.h"
#include "services/ZendeskManager.h"

// TEMPORARY until the regions and widgets land on main.
#if __has_include("frontend/RegionSettings.h")
#define VH_HAVE_REGIONS 1
#include "frontend/RegionControlsAndLeaders.h"
#include "frontend/RegionNewsAndCredits.h"
#include "frontend/RegionSettings.h"
#include "frontend/RegionSubscription.h"
#endif
#if __has_include("frontend/CanvasSafeArea.h")
#define VH_HAVE_WIDGETS 1
#include "frontend/CanvasSafeArea.h"
#endif

namespace {

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

// A missing key reads as 0, so nothing is flagged until 1 has been stored.
bool NewVersionFlagged() {
    return engine::Prefs::GetInt(GameConfigs::KEY_IS_NEW_VERSION_AVAILABLE, 0) == 1;
}

KestrelAdsBannerController* Banner() {
    auto* ads = AdsManager::instance();
    return ads ? ads->bannerController.get() : nullptr;
}

#ifdef VH_HAVE_REGIONS
template <class R>
engine::GameObject* ButtonOf(R* region) {
    return region ? region->_btnRectTransform.get() : nullptr;
}
#else
// Without the region headers no button can be read from a region, so UpdateUI gets null for each
// of them and changes no layout.
template <class R>
engine::GameObject* ButtonOf(R*) {
    return nullptr;
}
#endif

// The age class of the under-age player.
constexpr int kUnderAge = 0;

// Turning the pad on also raises isEnableUpdate; turning it off does not write that flag here.
void SetPadController(bool on) {
    if (auto* input = GameInputController::instance()) {
        input->SetEnabled(on);
        if (on) input->isEnableUpdate = true;
    }
}

}  // namespace

AccountManager* MainMenuScene::accountManager() {
    return AccountManager::instance();
}

ServicesManager* MainMenuScene::servicesManager() {
    return ServicesManager::instance();
}

// ---- life

void MainMenuScene::OnEnable() {
    BaseGameScene::OnEnable();
    // The pad goes on again only at the end of MenuStart. When the forced-update dialog makes
    // MenuStart return early, this scene leaves it off.
    SetPadController(false);
    padOn_ = false;
    timeUpdateAlert = engine::Time::time() + kFirstNewsPollSeconds;
    if (auto* gm = GameManager::instance()) gm->SetMainMenuScene(this);
}

void MainMenuScene::Start() {
    BaseGameScene::Start();
    MenuStart();
}

void MainMenuScene::MenuStart() {
    UpdateUI();
    if (_btnBack) _btnBack->SetActive(true);
    // A flagged new version: only its dialog, whose back key quits.
    if (NewVersionFlagged() && !isCallingShowDialogUpdate) {
        StartCoroutine(ShowDialogUpdateNewVersion());
        return;
    }
    StartCoroutine([this]() { return InitialiseAds(); });
#ifdef VH_HAVE_REGIONS
    if (_regionControlsAndLeaders) _regionControlsAndLeaders->UpdateLeaderboardButton();
#endif
    RefreshAlert();
    // Kept so that Update refreshes the leaderboard button only when the availability differs from
    // this value.
    isLastSocialAvailable = AgeGatePolicy::IsSocialNetworksAvailable();
    auto* account = accountManager();
    auto* services = servicesManager();
    // Once per run: SingleSignOn is raised only as the platform services start.
    if (account && services && account->AgeType() != kUnderAge && services->SingleSignOn) {
        services->SingleSignOn = false;
        // Raised before the coroutines start, because WaitThenLoadAllAds, launched further down,
        // reads it to decide whether it has to wait.
        services->isSigningServer = true;
        StartCoroutine([this]() { return WaitThenSignInMarquel(); });
    }
    StartCoroutine([this]() { return WaitThenLoadAllAds(); });
#ifdef VH_HAVE_REGIONS
    if (_regionSubscription) _regionSubscription->UpdateSignUpButtonVisibility();
#endif
    if (NotificationManager::IsNotificationEnabled()) {
        if (auto* push = FirebaseManager::instance()) push->SubscribeTopics();
        if (auto* reminders = NotificationManager::instance()) reminders->ReScheduleNotifications();
    }
    // Arms the transfer prompt when the player is already signed in as the menu starts.
    // UpdateCloudSaveTransferPrompt disarms it once it shows the dialog.
    if (account) account->IsReadyToPromptForCloudSaveTransfer = account->IsAuthenticated();
    SetPadController(true);
    padOn_ = true;
}

void MainMenuScene::Update() {
    // The flag can also be raised after the menu has started, so it is tested on every frame and
    // not just in MenuStart.
    if (NewVersionFlagged() && !isCallingShowDialogUpdate)
        StartCoroutine(ShowDialogUpdateNewVersion());
    auto* keyboard = engine::Keyboard::current();
    bool back = keyboard && keyboard->escapeKey().wasPressedThisFrame();
    if (!back) {
        auto* input = GameInputController::instance();
        auto* cancel = engine::UIActions::cancel();
        // The cancel action is ignored while key binding is on, so that a press made to bind a key
        // does not also leave the menu. Escape on the keyboard is tested first and is not held
        // back by this.
        back = cancel && cancel->WasPerformedThisFrame() && !(input && input->isKeyBindingEnabled);
    }
    if (back) OnBackButtonPressed();
    if (keyboard && (*keyboard)[engine::Key::Tab].wasPressedThisFrame())
        ChangeRomLanguage(NextRomLanguage(GameConfigs::romLanguages,
                                          engine::Prefs::GetString("key_rom_language")));
    UpdateCloudSaveTransferPrompt();
    if (AgeGatePolicy::IsSocialNetworksAvailable() != isLastSocialAvailable) {
#ifdef VH_HAVE_REGIONS
        if (_regionControlsAndLeaders) _regionControlsAndLeaders->UpdateLeaderboardButton();
#endif
        isLastSocialAvailable = AgeGatePolicy::IsSocialNetworksAvailable();
    }
    // A poll at 10.6 s puts the next one after 130.6 s. While offline the time is not moved on, so
    // an overdue poll runs on the first connected frame.
    if (engine::Time::time() > timeUpdateAlert && NetworkManager::IsConnect()) {
        timeUpdateAlert = engine::Time::time() + kNewsPollSeconds;
        if (auto* account = accountManager()) account->LoadNewsUpdate();
    }
    RefreshAlert();
}

void MainMenuScene::OnDisable() {
    if (auto* banner = Banner()) banner->Destroy();
    BaseGameScene::OnDisable();
}

void MainMenuScene::OnApplicationPause(bool paused) {
    if (paused) HideNativeBanner();
}

// ---- the cloud-save transfer prompt

void MainMenuScene::UpdateCloudSaveTransferPrompt() {
    // Called on every frame, so each condition that fails just puts the prompt off to a later
    // frame; the armed flag stays as it is until all of them hold.
    auto* account = accountManager();
    // Withheld under the consent mark: the settings' notice stays on screen.
    if (!account || GameConfigs::ConsentUpdated() || !NetworkManager::IsConnect()) return;
    if (!account->HasLocalSaveForReconnect() || !account->IsAuthenticated() ||
        !account->IsReadyToPromptForCloudSaveTransfer)
        return;
    // The dialogs open over the current screen: not before this one has finished loading.
    auto* gm = GameManager::instance();
    auto* controller = SceneController::instance();
    if (!gm || !isLoaded || !controller || controller->CurrentGameScene() != this) return;
    // Cleared before the dialog is created, so that the next frame's call returns at the check
    // above and does not open a second prompt.
    account->IsReadyToPromptForCloudSaveTransfer = false;
    gm->onCloseCurrentDialogConfirmation();
    engine::Ref<MainMenuScene> self(this);
    gm->CreateYesNoDialog(
        "", L("_DIALOG_TITLE_CONNECTION_DETECTED"), L("_DIALOG_CONTENT_CONNECTION_DETECTED"),
        L("_DIALOG_BUTTON_OK"), L("_DIALOG_BUTTON_CANCEL"),
        [self](const std::string& data) {
            if (self) self->onClickSyncSave(data);
        },
        nullptr, true, true, nullptr);
}

void MainMenuScene::onClickSyncSave(const std::string&) {
    auto* services = servicesManager();
    if (!services) return;
    // With a valid token the save dialog opens at once. Otherwise the player is signed in first,
    // and the callback passes on only the result of that sign-in.
    if (services->isAccessTokenValid()) {
        auto* gm = GameManager::instance();
        DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
        if (opener) opener->OpenDialog(_prefabSaveLoad, "uploadLocalSave");
        return;
    }
    // The callback holds the services and not this scene, so the result is still delivered when
    // the menu has gone in the meantime.
    engine::Ref<ServicesManager> keep(services);
    services->SignIn(
        [keep](bool ok) {
            if (keep) keep->SelfSignInCallBack(ok);
        },
        true);
}

// ---- layout

void MainMenuScene::UpdateUI() {
    const engine::Camera* camera = engine::Camera::main();
    // A height of 0 counts as the wide ratio, which avoids the division and gives no shift.
    const float screenRatio = engine::Screen::height() > 0
                                  ? static_cast<float>(engine::Screen::width()) /
                                        static_cast<float>(engine::Screen::height())
                                  : kWideRatio;
    // The camera's aspect decides whether the narrow layout applies; the screen ratio decides how
    // far the controls button moves. Without a main camera the screen ratio serves for both.
    const float aspect = camera ? camera->aspect() : screenRatio;
    if (aspect >= kWideAspect) return;
    auto shrink = [](engine::GameObject* button) {
        if (button) button->rect().localScale = {kNarrowScale, kNarrowScale, kNarrowScale};
    };
    engine::GameObject* controls = ButtonOf(_regionControlsAndLeaders.get());
    shrink(ButtonOf(_regionSettings.get()));
    shrink(controls);
    shrink(ButtonOf(_regionNewsAndCredits.get()));
    shrink(ButtonOf(_regionStart.get()));
    const float r = std::clamp(screenRatio, kNarrowRatio, kWideRatio);
    // e runs from 0 at ratio 1.775 to 1 at 1.33. A ratio of 1.5 gives 0.275 / 0.445, about 0.62,
    // and so a shift of about (-37, -22). The clamp keeps narrower screens at the full (-60, -35).
    const float e = (kWideRatio - r) / (kWideRatio - kNarrowRatio);
    if (controls) {
        engine::RectTransform& rect = controls->rect();
        // The shift is added to the current position, so a second call on a narrow screen would
        // move the button again. MenuStart calls this once.
        rect.anchoredPosition = {rect.anchoredPosition.x - 60 * e,
                                 rect.anchoredPosition.y - 35 * e};
        rect.positionZ = 0;
    }
}

// ---- the banner placement

engine::Routine MainMenuScene::InitialiseAds() {
    // Puts the banner set-up off by a frame, so it runs after MenuStart has finished its own
    // steps.
    co_await engine::NextFrame();
    SetUpBannerAds();
}

void MainMenuScene::SetUpBannerAds() {
    auto* ads = AdsManager::instance();
    if (!ads) return;
    // An ad stack that is already running, as after a return to this menu or a change of
    // orientation, only has its banner hidden before being set up again; the consent checks belong
    // to the first start.
    if (ads->isInited()) {
        HideNativeBanner();
    } else {
        // The ad stack starts only on the consented path (an age stored, consent given, no
        // choice changed since); else it waits for the age gate's start of the services.
        auto* account = accountManager();
        // A negative age means that none is stored.
        if (!account || account->UserAge() < 0 || !GameConfigs::ConsentAccepted() ||
            GameConfigs::ConsentUpdated())
            return;
        ads->Init();
    }
    KestrelAdsBannerController* banner = ads->bannerController.get();
    if (!banner) return;
#ifdef VH_HAVE_WIDGETS
    const int margin = _canvasSafeArea ? _canvasSafeArea->marginRight() : 0;
#else
    const int margin = 0;
#endif
    engine::Ref<MainMenuScene> self(this);
    // The callbacks have opposite guards: the first acts only while no dialog is open, the second
    // only while one is. As ShowNativeBanner is empty, the first leaves the banner as it is.
    banner->SetUp(
        !CrossPromoManager::completedCreateGif, margin,
        [self] {
            if (self && !self->GetCurrentDialog()) self->ShowNativeBanner();
        },
        [self] {
            if (self && self->GetCurrentDialog()) self->HideNativeBanner();
        },
        nullptr, nullptr);
}

void MainMenuScene::HideNativeBanner() {
    if (auto* banner = Banner()) banner->Hide();
}

void MainMenuScene::OnOrientationChange() {
    // The old banner is destroyed and not just hidden, because SetUpBannerAds places it anew with
    // the margin read again.
    if (auto* banner = Banner()) {
        banner->Hide();
        banner->Destroy();
    }
    SetUpBannerAds();
}

void MainMenuScene::RefreshAlert() {
#ifdef VH_HAVE_REGIONS
    if (_regionNewsAndCredits) _regionNewsAndCredits->RefreshAlert();
#endif
}

// ---- the silent sign-in

engine::Routine MainMenuScene::WaitThenSignInMarquel() {
    auto* controller = SceneController::instance();
    // The controller is looked up again on each frame, since it may not exist yet when the wait
    // begins.
    while (!controller || !controller->CurrentGameScene()) {
        co_await engine::NextFrame();
        controller = SceneController::instance();
    }
    while (!CrossPromoPane::isLoadedCrossPromo) co_await engine::NextFrame();
    auto* services = servicesManager();
    if (!services) co_return;
    // Without an earlier sign-in the player is not asked for one here. Lowering the flag also
    // releases WaitThenLoadAllAds if it is still waiting.
    if (!services->hasSignedInBefore) {
        services->isSigningServer = false;
        co_return;
    }
    engine::Ref<MainMenuScene> self(this);
    engine::Ref<ServicesManager> keep(services);
    // Signing in is tried only with a token that is still valid. An invalid one ends the attempt
    // quietly by lowering the flag.
    services->isAccessTokenValid([self, keep](bool valid) {
        if (!keep) return;
        if (!valid) {
            keep->isSigningServer = false;
            return;
        }
        // A platform user who is already authenticated needs no second sign-in.
        if (ServicesManager::Platform().localUser().authenticated) return;
        keep->SignIn(
            [self](bool ok) {
                if (self) self->signInCallback(ok);
            },
            true);
    });
}

void MainMenuScene::signInCallback(bool success) {
    // The local copy keeps the dialog usable after the shared reference is dropped. The reference
    // goes first, so code that runs from FinishedLoading finds no loading dialog registered; the
    // notice below is closed in the same order.
    if (auto loading = GameManager::mLoadingDialog) {
        loading->ClosePreviousDialogs = true;
        GameManager::mLoadingDialog.reset();
        loading->FinishedLoading("");
    }
    if (auto notice = GameManager::dialogCheckingCallbackGameCenter) {
        GameManager::dialogCheckingCallbackGameCenter.reset();
        notice->FinishedLoading("");
    }
    // A failed sign-in only closes the dialogs above and is not reported further from here.
    if (success)
        if (auto* services = servicesManager()) services->SelfSignInCallBack(true);
}

// ---- first launch and the offline notice

engine::Routine MainMenuScene::WaitThenLoadAllAds() {
    for (;;) {
        auto* controller = SceneController::instance();
        auto* services = servicesManager();
        const bool noScene = !controller || !controller->CurrentGameScene();
        const bool signing = services && services->isSigningServer;
        // The wait goes on only while there is no current scene and a sign-in is under way. Either
        // one changing ends it, so a long sign-in does not hold this up once a scene is current.
        if (!(noScene && signing)) break;
        co_await engine::NextFrame();
    }
    // The first launch switches both availability flags on and ends here, so this pass shows no
    // offline notice.
    if (GameConfigs::FirstLaunch()) {
        GameConfigs::SetFirstLaunch(false);
        AgeGatePolicy::SetIsSocialNetworksAvailable(true);
        AgeGatePolicy::SetIsAdsAvailable(true);
        co_return;
    }
    if (NetworkManager::IsConnect()) co_return;
    auto* network = NetworkManager::instance();
    if (!network) co_return;
    engine::Ref<MainMenuScene> self(this);
    network->CheckConnection(
        [self](bool online) {
            // The connection may have come back while the check ran, for which 2.5 s are given, so
            // IsConnect is asked once more before the notice is shown.
            if (!self || online || NetworkManager::IsConnect()) return;
            if (auto* gm = GameManager::instance())
                gm->CreateConfirmationDialog("", L("_BOOT_NO_INTERNET_TITLE"),
                                             L("_BOOT_NO_INTERNET_BODY"), nullptr,
                                             static_cast<int>(engine::TextAnchor::UpperCenter));
        },
        kConnectionCheckSeconds);
}

// ---- ROM language

std::string MainMenuScene::NextRomLanguage(const std::vector<std::string>& languages,
                                           const std::string& stored) {
    if (languages.empty()) return "none";
    auto it = std::find(languages.begin(), languages.end(), stored);
    // For {a, b, c}, a stored b gives c, and a stored c or an unknown x gives a. The order of the
    // two tests matters: the iterator is advanced only when the code was found, never past the
    // end.
    if (it == languages.end() || ++it == languages.end()) return languages.front();
    return *it;
}

void MainMenuScene::ChangeRomLanguage(const std::string& romCode) {
    if (romCode == "none") return;
    // Update reads this same key to find the next language, so the following Tab press goes on
    // from here. With index 2 and code X the ROM name below becomes "ROMs/R_3X".
    engine::Prefs::SetString("key_rom_language", romCode);
    // The ROM name keeps the title: "ROMs/R_{n}" + code, n counted from 1.
    GameConfigs::selectedRomName =
        "ROMs/R_" + std::to_string(GameConfigs::indexGame() + 1) + romCode;
    // The save store is told as well, so that its current language stays in step with the chosen
    // ROM.
    if (auto* store = GameSave::Instance()) store->SetCurrentSaveLanguage(romCode);
}

// ---- back

void MainMenuScene::UnlockButtonsLater() {
    // Presses within 0.2 s of the last accepted one are dropped by the lock. The scene may be gone
    // when the delay ends, hence the Ref.
    engine::Ref<MainMenuScene> self(this);
    CallActionDelay(
        [self] {
            if (self) self->SetLockAllButtons(false);
        },
        kButtonLockSeconds);
}

void MainMenuScene::OnBackButtonPressed() {
    if (_lockAllButtons) return;
    // Taken before anything else, so a second press cannot start another exit. Quitting and
    // leaving the menu keep the lock; only closing a dialog schedules its release.
    _lockAllButtons = true;
    if (dialogForceUpdateNewVersion) {
        engine::Application::Quit();
        return;
    }
    // In the foreground, back leaves the menu; otherwise it closes the dialog that is current.
    if (isForeground) {
        PlaySfx(SFX_ID::SELECT);
        HideNativeBanner();
        engine::GC::Collect();
        if (auto* world = engine::World::Current()) world->UnloadUnusedAssets();
        // Waiting coroutines and delayed calls are stopped before the scene change, so that none
        // of them goes on working for a menu that is being left.
        StopAllCoroutines();
        CancelInvoke();
        if (auto* controller = SceneController::instance())
            controller->ChangeScene(kChooseGameScene);
        return;  // the lock stays: the scene goes away
    }
    UnlockButtonsLater();
    CloseCurrentDialog(BaseGameDialog::BUTTON_ACTION_CLOSE);
}

// ---- buttons

void MainMenuScene::OpenContact() {
    HideNativeBanner();
    auto* web = WebviewManager::instance();
    if (!web) return;
    engine::Ref<MainMenuScene> self(this);
    // Closing the page leads to OnCloseFeedbackDialog, which hands control back to the start
    // region.
    web->Show(web->LinkContact(), [self] {
        if (self) self->OnCloseFeedbackDialog();
    });
}

void MainMenuScene::OnCloseFeedbackDialog() {
#ifdef VH_HAVE_REGIONS
    if (_regionStart) _regionStart->GoToActionPhase("", true);
#endif
}

void MainMenuScene::StopVideo() {
    if (_mainMenuAnimator) _mainMenuAnimator->StopVideo();
}

void MainMenuScene::OnBtnSettingsClicked() {
#ifdef VH_HAVE_REGIONS
    if (_regionSettings) _regionSettings->OnBtnSettingsClicked(this);
#endif
}

void MainMenuScene::OnBtnSocialClicked() {
#ifdef VH_HAVE_REGIONS
    if (_regionControlsAndLeaders) _regionControlsAndLeaders->OnBtnSocialClicked("");
#endif
}

void MainMenuScene::OnBtnNewsClicked() {
#ifdef VH_HAVE_REGIONS
    if (_regionNewsAndCredits) _regionNewsAndCredits->OnBtnNewsClicked();
#endif
}

void MainMenuScene::OnBtnStartClicked() {
    if (_lockAllButtons) return;
#ifdef VH_HAVE_REGIONS
    if (_regionStart) _regionStart->OnBtnStartClicked();
#else
    if (_regionStart) _regionStart->OnStartButtonClicked();
#endif
    // Raised only after the region has handled the press. Raised earlier, code that tests the lock
    // during that call, as MenuLocked of the two-player dialogs does, would find the menu locked.
    _lockAllButtons = true;
    UnlockButtonsLater();
}

void MainMenuScene::OnBtnSignUpPressed(const std::string& data) {
    if (_lockAllButtons) return;
    (void)data;
#ifdef VH_HAVE_REGIONS
    if (_regionSubscription) _regionSubscription->OnBtnSignUpPressed(data);
#endif
    // The same order as for the start button: the region first, then the lock and its delayed
    // release.
    _lockAllButtons = true;
    UnlockButtonsLater();
}

void MainMenuScene::onClickExit(const std::string&) {
    engine::Application::MoveTaskToBack();
    engine::Application::Quit();
}

void MainMenuScene::checkCallbackFromGameCenter() {
    if (auto* gm = GameManager::instance()) gm->CreateEnableGameCenterDialog(false);
}

// ---- foreground and background

void MainMenuScene::OnBecomeBackground() {
    BaseGameScene::OnBecomeBackground();
    HideNativeBanner();
    for (auto* button : gameObject()->GetComponentsInChildren<engine::Button>(false))
        if (button->interactable()) button->SetInteractable(false);
    for (auto* selectable : gameObject()->GetComponentsInChildren<engine::Selectable>(false))
        if (selectable->interactable()) selectable->SetInteractable(false);
}

void MainMenuScene::OnBecomeForeground() {
    BaseGameScene::OnBecomeForeground();
    HideNativeBanner();
    // Nothing records which controls were disabled before OnBecomeBackground, so everything found
    // here is enabled. A control that has to stay disabled must be set so again after this.
    for (auto* button : gameObject()->GetComponentsInChildren<engine::Button>(true))
        button->SetInteractable(true);
    for (auto* selectable : gameObject()->GetComponentsInChildren<engine::Selectable>(false))
        selectable->SetInteractable(true);
    // Support starts its poll for replies to the player's requests once.
    if (auto* support = ZendeskManager::instance()) support->onTriggerCSRequest(false);
}
