/*
 * Wraps a running game with its pause state, touch controls and dialogs, and keeps these three in
 * step. Start wires the scene up, and Update handles the back key and the countdown that brings
 * the touch controls back. The pause menu, the rewind question and the waiting dialogs pause the
 * session host and set timeResumeTouchManager to -1, so that a pending countdown cannot show the
 * controls over a dialog. Resuming arms the countdown again. In online play, menu and background
 * changes also go to the match through corvaneMultiEventHandle, which Start creates and OnDestroy
 * drops.
 */
#include "emulation/play/PlayGameScene.h"

#include "emulation/play/DialogRewind.h"
#include "emulation/play/IPauseMenu.h"
#include "emulation/play/TutorialFlow.h"
#include "emulation/session/CorvaneManager.h"
#include "emulation/session/TolvoMarquel.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputDevice.h"
#include "engine/input/UIActions.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/DialogOpener.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "framework/SceneController.h"
#include "input/ControlLayoutManager.h"
#include "input/GameInputController.h"
#include "input/TouchControlManager.h"
#include "multiplayer/CorvaneMultiEventHandle.h"
#include "multiplayer/DialogWaitingMult.h"
#include "multiplayer/MultiplayerManager.h"
#include "saves/GameSave.h"
#include "services/AdsManager.h"

// Start calls this for online play. If the function is empty or returns null, the scene has no
// handler and SendMultiplayerOnlineEventInternal does nothing.
std::function<std::shared_ptr<IOnlineSessionEvents>(MultiplayerManager&)>
    PlayGameScene::onlineEventHandleFactory =
        [](MultiplayerManager& hub) { return std::make_shared<CorvaneMultiEventHandle>(hub); };

namespace {

// Read afresh at each call, so a change of input mode takes effect the next time
// AllowTouchControls runs.
bool TouchMode() {
    return GameInputController::currentInputMode == InputMode::TOUCH;
}

}  // namespace

// ---- properties

engine::Button* PlayGameScene::_btnRewind() const {
    // Null once the rewind widget is gone; the tutorial's second step takes that as its cue to
    // finish early.
    auto* rewind = _dialogRewind.get();
    return rewind ? rewind->rewindButton.get() : nullptr;
}

// Reads the stored value on each call. A missing entry gives 0, so a first run counts as not
// completed.
bool PlayGameScene::isCompletedTutorialPlayGameScene() const {
    return engine::Prefs::GetInt(kTutorialDonePref, 0) == 1;
}

void PlayGameScene::SetIsCompletedTutorialPlayGameScene(bool done) {
    engine::Prefs::SetInt(kTutorialDonePref, done ? 1 : 0);
}

// Without a GameManager the game counts as single-player, so the tutorial and the pause menu on
// backgrounding still apply.
bool PlayGameScene::IsMultiplayer() const {
    auto* gm = GameManager::instance();
    if (!gm) return false;
    const PlayingMode m = gm->ModePlay();
    return m == PlayingMode::Multiplayer_Online || m == PlayingMode::Multiplayer_Local;
}

bool PlayGameScene::IsOnline() const {
    auto* gm = GameManager::instance();
    return gm && gm->ModePlay() == PlayingMode::Multiplayer_Online;
}

// ---- small pieces

void PlayGameScene::AllowTouchControls() {
    // The flag goes up in every input mode, while the controls themselves are enabled in touch
    // mode alone. Update reads the flag too: while it is up, the UI cancel action does not count
    // as the back key.
    TouchControlManager::canShowControl = true;
    TouchControlManager::SetControlEnabled(TouchMode());
}

void PlayGameScene::HideTouchControls() {
    TouchControlManager::canShowControl = false;
    TouchControlManager::SetControlEnabled(false);
}

// Sets isEnableUpdate on the shared input controller, which is not owned by this scene, so whoever
// turns it off here must see that a resume path turns it on again.
void PlayGameScene::SetInputUpdate(bool enabled) {
    if (auto* input = GameInputController::instance()) input->isEnableUpdate = enabled;
}

void PlayGameScene::ApplyTouchLayout() {
    if (auto* layout = controlLayoutManager.get()) layout->ApplyControllerLayout();
}

// Two-player play has no ring to show, because Start deactivates the whole rewind widget there.
void PlayGameScene::SetRingVisible(bool visible) {
    if (IsMultiplayer()) return;
    if (auto* rewind = _dialogRewind.get()) rewind->SetCooldownCircleVisibility(visible);
}

// Turns a member function into a callback a dialog can keep. It holds a Ref instead of a bare
// pointer, so a click that arrives after the scene is gone does nothing.
IPlaySceneDialogs::StringAction PlayGameScene::Bound(
    void (PlayGameScene::*method)(const std::string&)) {
    return [self = engine::Ref<PlayGameScene>(this), method](const std::string& data) {
        if (self) (self.get()->*method)(data);
    };
}

// ---- life

void PlayGameScene::Awake() {
    // The locator can outlive this scene, hence the Ref. Once the scene is gone get() yields null,
    // and the cast to the base interface keeps it null.
    TolvoMarquel::SetPlaySceneLocator([self = engine::Ref<PlayGameScene>(this)]() {
        return static_cast<IPlaySceneDialogs*>(self.get());
    });
}

void PlayGameScene::OnEnable() {
    // Registers this scene as the current play scene, through which the rewind widget and the pad
    // reach it.
    if (auto* gm = GameManager::instance()) gm->SetPlayGameScene(this);
    if (auto* input = GameInputController::instance()) {
        input->SetEnabled(true);
        input->SetPlayGameScene(this);
    }
    controlLayoutManager = engine::FindObjectOfType<ControlLayoutManager>(true);
    touchControlManager = engine::FindObjectOfType<TouchControlManager>(true);
    if (auto* touch = touchControlManager.get()) touch->SetEnabled(true);
}

void PlayGameScene::Start() {
    // The events are listened to in online play alone; local two-player play leaves
    // corvaneMultiEventHandle empty.
    if (IsOnline() && onlineEventHandleFactory)
        if (auto* hub = MultiplayerManager::Instance()) {
            corvaneMultiEventHandle = onlineEventHandleFactory(*hub);
            if (corvaneMultiEventHandle) {
                // The handler supplies two separate listeners, one for the connection and one for
                // interruptions by the other player. OnDestroy has to remove both.
                hub->addListeners(corvaneMultiEventHandle->ConnectionHandler(),
                                  {MultiEvent::CONNECTING, MultiEvent::CONNECTION_SUCCESS,
                                   MultiEvent::CONNECTION_FAILED, MultiEvent::CONNECTION_LOST,
                                   MultiEvent::LOGIN_FAILED, MultiEvent::STATUS_CHANGED});
                hub->addListeners(corvaneMultiEventHandle->InterruptionHandler(),
                                  {MultiEvent::PLAYER_PAUSED, MultiEvent::PLAYER_RESUMED,
                                   MultiEvent::PLAYER_LEAVE});
                // Remembered as a plain pointer, so OnDestroy compares it with the current hub
                // before using it.
                listenedHub_ = hub;
            }
        }
    // Rewinding belongs to single-player play: there the widget receives the session host,
    // otherwise it is switched off.
    if (auto* rewind = _dialogRewind.get()) {
        if (IsMultiplayer())
            rewind->gameObject()->SetActive(false);
        else
            rewind->m_corvaneManager = _corvaneManager;
    }
    // Kept on while playing; the setting found here comes back when the scene ends.
    previousSleepTimeout_ = engine::Screen::sleepTimeout();
    // Marks previousSleepTimeout_ as valid. Without the flag, a scene destroyed before Start would
    // write the initial 0 as the screen's sleep setting.
    sleepTimeoutSet_ = true;
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);

    AllowTouchControls();
    SetInputUpdate(true);
    // Also stores 0 in the preference, so an indicator switched on in an earlier play starts
    // hidden here.
    SetFPSIndicatorStatus(false);
    ApplyTouchLayout();
    SetUpBanner();

    auto* tutorial = TutorialFlow::instance();
    // The tutorial needs its overlay, a pause button to point at, and single-player play. It has
    // two steps, the pause button and then the rewind button, chained through the first step's
    // onDone.
    if (!isCompletedTutorialPlayGameScene() && tutorial && !IsMultiplayer() && _btnPause) {
        engine::Ref<PlayGameScene> self(this);
        // Runs as each step begins, so the game stands still behind the overlay until
        // FinishTutorial resumes it.
        auto pauseForStep = [self] {
            if (!self) return;
            self->HideTouchControls();
            if (auto* host = self->corvaneManager()) host->PauseGame();
        };
        auto secondStep = [self, pauseForStep] {
            auto* overlay = TutorialFlow::instance();
            engine::Button* rewind = self ? self->_btnRewind() : nullptr;
            // With no rewind button to point at, the tutorial ends here. The first step has
            // already paused the session and hidden the controls, and FinishTutorial is what
            // undoes both.
            if (!overlay || !rewind) {
                if (self) self->FinishTutorial();
                return;
            }
            overlay->PlayAction(rewind->gameObject(),
                                MyLocalizationManager::LoadKey("_TUTORIAL_STATE_REWINDBUTTON"),
                                pauseForStep, [self] {
                                    if (self) self->FinishTutorial();
                                });
        };
        tutorial->PlayAction(_btnPause->gameObject(),
                             MyLocalizationManager::LoadKey("_TUTORIAL_STATE_PAUSEBUTTON"),
                             pauseForStep, secondStep);
    }
}

// Reached after the last step and also from a pause press during the tutorial. That press has
// already hidden the controls and stopped input updates, so both are restored here before the
// session resumes.
void PlayGameScene::FinishTutorial() {
    AllowTouchControls();
    SetInputUpdate(true);
    if (auto* host = corvaneManager()) host->ResumeGame();
    SetIsCompletedTutorialPlayGameScene(true);
}

void PlayGameScene::SetUpBanner() {
    auto* ads = AdsManager::instance();
    KestrelAdsBannerController* banner = ads ? ads->bannerController.get() : nullptr;
    if (!banner) return;
    // A banner left set up from before is destroyed first, so that the callback below belongs to
    // this scene.
    if (banner->isSetUpped) banner->Destroy();
    engine::Ref<PlayGameScene> self(this);
    engine::Ref<KestrelAdsBannerController> bannerRef(banner);
    banner->SetUp(
        true, 0, nullptr,
        [self, bannerRef] {
            if (!bannerRef) return;
            const auto open = self ? self->OpenDialogs() : std::vector<BaseGameDialog*>{};
            // The banner may stay only while the pause menu is the single open dialog. The menu
            // alone gives a size of 1 and a match, so it stays; the menu with a question over it
            // gives 2, so it hides. When the scene is gone the list is empty, and the size test
            // stops before self is used.
            const bool onlyPauseMenu =
                open.size() == 1 && self->dialogPause && open[0] == self->dialogPause.get();
            if (!onlyPauseMenu) bannerRef->Hide();
        },
        nullptr, nullptr);
}

void PlayGameScene::Update() {
    auto* input = GameInputController::instance();
    auto* keyboard = engine::Keyboard::current();
    // Escape counts in any state. The UI cancel action is ignored while keys are being bound,
    // while UI control is locked, and while the touch-control flag is up, which it is during
    // normal play.
    const bool escape = keyboard && keyboard->escapeKey().wasPressedThisFrame();
    auto* cancel = engine::UIActions::cancel();
    const bool cancelled =
        cancel && cancel->WasPerformedThisFrame() &&
        !(input && (input->isKeyBindingEnabled || input->isLockCheckUIControl)) &&
        !TouchControlManager::canShowControl;
    if (escape || cancelled) OnBackButtonPressed();

    // Until the tutorial is done, single-player play skips the countdown, so it cannot show the
    // touch controls that a tutorial step has hidden.
    if (!isCompletedTutorialPlayGameScene() && !IsMultiplayer()) return;
    if (timeResumeTouchManager > 0) {
        // With 0.1 s to go and frames of 0.04 s, the value runs 0.06, 0.02, -0.02, and the
        // controls return on the third frame. The value then stays at or below 0, so this happens
        // once per arming.
        timeResumeTouchManager -= static_cast<float>(engine::Time::deltaTime());
        if (timeResumeTouchManager <= 0) AllowTouchControls();
    }
}

void PlayGameScene::OnDisable() {
    // The flag lives in the shared save store and would otherwise outlast this scene.
    if (auto* store = GameSave::Instance()) store->CheatEnabled = false;
}

void PlayGameScene::OnDestroy() {
    HideTouchControls();
    // The stored hub is used only if it is still the current instance; after the hub has been
    // replaced or destroyed, the plain pointer must not be followed.
    if (listenedHub_ && MultiplayerManager::Instance() == listenedHub_ && corvaneMultiEventHandle) {
        listenedHub_->removeListener(corvaneMultiEventHandle->ConnectionHandler());
        listenedHub_->removeListener(corvaneMultiEventHandle->InterruptionHandler());
    }
    listenedHub_ = nullptr;
    // Dropped after the removal above, which needs the handler to name its two listeners.
    corvaneMultiEventHandle.reset();
    if (auto* ads = AdsManager::instance())
        if (auto* banner = ads->bannerController.get()) banner->Destroy();
    if (auto* touch = touchControlManager.get()) touch->SetEnabled(false);
    // Puts back the value that Start found, and only if Start ran.
    if (sleepTimeoutSet_) engine::Screen::SetSleepTimeout(previousSleepTimeout_);
    sleepTimeoutSet_ = false;
}

// ---- back key, pause and resume

void PlayGameScene::OnBackButtonPressed() {
    // The order of these tests decides what the key does: locked buttons swallow it, a forced
    // update quits the app, no dialog opens the pause menu, the menu on top resumes play, and
    // anything else on top is closed.
    if (lockAllButtons()) return;
    if (dialogForceUpdateNewVersion) {
        engine::Application::Quit();
        return;
    }
    if (!GetCurrentDialog()) {
        OnPauseButtonClicked();
        return;
    }
    // The menu takes the key only while it is the top dialog: once closed it lingers 0.5 s for
    // its animation, and the question that replaced it must take the key meanwhile.
    if (auto* pause = dialogPause.get();
        pause && pause == GetCurrentDialog() && pause->gameObject()->activeInHierarchy()) {
        if (auto* menu = dynamic_cast<IPauseMenu*>(pause)) {
            // Goes through the menu's resume button instead of closing the dialog, because the
            // path to ResumeOnPause is what resumes the session, the music and the input.
            menu->OnResumeClicked("");
            return;
        }
    }
    CloseCurrentDialog(BaseGameDialog::BUTTON_ACTION_CLOSE);
}

void PlayGameScene::OnBecomeForeground() {
    isForeground = true;
}

void PlayGameScene::OnPauseButtonClicked() {
    HideTouchControls();
    SetInputUpdate(false);
    // A first-run tutorial step is showing: the press ends the tutorial instead.
    if (!isCompletedTutorialPlayGameScene() && !IsMultiplayer())
        if (auto* tutorial = TutorialFlow::instance()) {
            // EndAction gets FinishTutorial in place of the running step's own callback, so a
            // press during the first step skips the second.
            engine::Ref<PlayGameScene> self(this);
            tutorial->EndAction([self] {
                if (self) self->FinishTutorial();
            });
            return;
        }
    auto* host = corvaneManager();
    // A session that is already paused has a dialog or the rewind question over it, or is in the
    // background, so no second menu opens.
    if (host && host->IsPauseGame()) return;
    // Stops a countdown left from a resume less than 0.1 s ago, which would otherwise show the
    // touch controls over the menu.
    timeResumeTouchManager = -1;
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    // The menu gets the scene's side before it wakes.
    auto handOver = [this](BaseGameDialog& dialog) {
        // The opener runs this on the new dialog; one that does not implement IPauseMenu is left
        // as it is.
        if (auto* pause = dynamic_cast<IPauseMenu*>(&dialog)) pause->SetPlayScene(this);
    };
    BaseGameDialog* menu = opener ? opener->OpenDialog(pauseMenuTemplate, "", handOver) : nullptr;
    if (!menu) return;
    dialogPause = engine::Ref<BaseGameDialog>(menu);
    // Sets the pause state that ResumeShownPauseMenu and CloseAllDialog later test before they
    // touch the menu.
    if (host) host->PauseGame();
    SetMusicVolume(0);
    menu->SetCanBeClosedIndirectly(false);
    SetRingVisible(false);
    // Paired with ON_EXIT_PAUSE_MENU in ResumeOnPause.
    if (IsOnline()) SendMultiplayerOnlineEventInternal(MenuEvent::ON_ENTER_PAUSE_MENU);
}

// Does the steps that belong to leaving the menu, then hands over to ResumeGame, which
// CloseWaitingDialog shares.
void PlayGameScene::ResumeOnPause(engine::GameObject*) {
    if (IsOnline()) SendMultiplayerOnlineEventInternal(MenuEvent::ON_EXIT_PAUSE_MENU);
    if (auto* ads = AdsManager::instance())
        if (auto* video = ads->rewardedVideoController.get())
            video->preventInterstitialAdShow = false;
    ResumeGame("");
}

void PlayGameScene::ResumeGame(const std::string&) {
    AllowTouchControls();
    if (auto* host = corvaneManager()) host->ResumeGame();
    SetMusicVolume(1);
    // The controls are allowed at once above and again by Update 0.1 s later, which undoes any
    // hiding that happens in between.
    timeResumeTouchManager = kTouchReturnDelay;
    SetInputUpdate(true);
    ApplyTouchLayout();
    SetRingVisible(true);
}

// Unlike ResumeGame it leaves the host and the music alone, and the touch controls come back
// through the countdown instead of at once.
void PlayGameScene::ResumeGameOnRewind(const std::string&) {
    timeResumeTouchManager = kTouchReturnDelay;
    SetInputUpdate(true);
    ApplyTouchLayout();
    SetRingVisible(true);
}

void PlayGameScene::InterruptGame() {
    auto* host = corvaneManager();
    // A session paused for another reason keeps that pause, and the countdown is left as it
    // stands.
    if (host && host->IsPauseGame()) return;
    if (host) host->PauseGame();
    timeResumeTouchManager = -1;
}

// ---- two-player dialogs

void PlayGameScene::ResumeShownPauseMenu() {
    auto* host = corvaneManager();
    // The pause state is tested because a closed menu lingers for its animation: dialogPause may
    // still be set although play has already resumed. If the pause has no menu behind it, the cast
    // gives null and nothing happens.
    if (!host || !host->IsPauseGame()) return;
    if (auto* menu = dynamic_cast<IPauseMenu*>(dialogPause.get())) menu->OnResumeClicked("");
}

DialogWaitingMult* PlayGameScene::OpenWaitingDialog(const std::string& data) {
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    BaseGameDialog* opened = opener ? opener->OpenDialog(waitingDialogTemplate, data) : nullptr;
    auto* dialog = dynamic_cast<DialogWaitingMult*>(opened);
    // Stored even when null, so after a failed opening, or a dialog of another class,
    // dialogWaitingMult is empty and callers take the path for no dialog.
    dialogWaitingMult = engine::Ref<DialogWaitingMult>(dialog);
    return dialog;
}

void PlayGameScene::ShowWaitingDialog(const std::string& customdata, StringAction func,
                                      bool enabletimeout, int timeoutinsec) {
    ResumeShownPauseMenu();
    // Has to follow the call above, since resuming the pause menu arms the 0.1 s countdown, which
    // would show the touch controls over the new dialog.
    timeResumeTouchManager = -1;
    DialogWaitingMult* dialog =
        OpenWaitingDialog(DialogWaitingMult::PauseData(enabletimeout, timeoutinsec));
    if (!dialog) {
        engine::Ref<PlayGameScene> self(this);
        // Tries again after 0.5 s, and so on until a dialog opens or the scene is gone. The
        // arguments are copied into the callback, since the caller's references do not last that
        // long.
        CallActionDelay(
            [self, customdata, func, enabletimeout, timeoutinsec] {
                if (self)
                    self->RetryShowWaitingDialog(customdata, func, enabletimeout, timeoutinsec);
            },
            kDialogRetryDelay);
        return;
    }
    HideTouchControls();
    // Pauses again, because resuming a shown pause menu has set the session running.
    if (auto* host = corvaneManager()) host->PauseGame();
    // An empty func falls back to leaving for the main menu.
    dialog->OnQuitClickCB = func ? func : Bound(&PlayGameScene::OnQuitMultiplayer);
}

void PlayGameScene::RetryShowWaitingDialog(const std::string& customdata, StringAction func,
                                           bool enabletimeout, int timeoutinsec) {
    // Repeats the whole call, so a pause menu opened during the delay is resumed first as well.
    ShowWaitingDialog(customdata, std::move(func), enabletimeout, timeoutinsec);
}

void PlayGameScene::ShowWaitingDialogWithCode(const std::string& customdata, StringAction func,
                                              bool encode, bool enabletimeout, int timeoutinsec) {
    ResumeShownPauseMenu();
    timeResumeTouchManager = -1;
    DialogWaitingMult* dialog = dialogWaitingMult.get();
    // A waiting dialog that is already open changes its content instead of getting a second one on
    // top. The session is paused only for a new dialog, since the paths that open one pause it
    // themselves.
    if (dialog) {
        dialog->ChangetoWaitingDialog(customdata, encode, enabletimeout, timeoutinsec);
    } else {
        dialog = OpenWaitingDialog(
            DialogWaitingMult::WaitingData(customdata, encode, enabletimeout, timeoutinsec));
        if (!dialog) return;
        if (auto* host = corvaneManager()) host->PauseGame();
    }
    // The waiting state with a code reports through OnQuitServerClickCB, whereas the plain one
    // from ShowWaitingDialog uses OnQuitClickCB.
    dialog->OnQuitServerClickCB = func ? func : Bound(&PlayGameScene::OnQuitMultiplayer);
}

void PlayGameScene::ShowWaitingDialogWithRetry(const std::string&, StringAction funcQuit,
                                               StringAction funcRetry) {
    ResumeShownPauseMenu();
    timeResumeTouchManager = -1;
    if (auto* dialog = dialogWaitingMult.get()) {
        HideTouchControls();
        // Turns the open dialog into the interruption question, so the player sees one dialog
        // change instead of two stacked.
        dialog->SetCurrentStateDialog(DIALOGWAITINSTATE::INTERRUPT);
        dialog->OnRetryClickCB = Bound(&PlayGameScene::ClientReconnect);
        dialog->OnQuitServerClickCB = Bound(&PlayGameScene::OnQuitMultiplayer);
        return;
    }
    DialogWaitingMult* dialog = OpenWaitingDialog(DialogWaitingMult::InterruptData());
    if (!dialog) return;
    if (auto* host = corvaneManager()) host->PauseGame();
    // The caller's callbacks win for a new dialog; empty ones fall back to reconnecting and to
    // leaving for the main menu.
    dialog->OnRetryClickCB = funcRetry ? funcRetry : Bound(&PlayGameScene::ClientReconnect);
    dialog->OnQuitServerClickCB = funcQuit ? funcQuit : Bound(&PlayGameScene::OnQuitMultiplayer);
}

void PlayGameScene::ShowWrongRomNameDialog(const std::string& customdata) {
    ResumeShownPauseMenu();
    DialogWaitingMult* dialog = dialogWaitingMult.get();
    if (dialog) {
        dialog->SetCurrentStateDialog(DIALOGWAITINSTATE::WRONGROM);
    } else {
        dialog = OpenWaitingDialog(DialogWaitingMult::WrongRomData());
        if (!dialog) {
            engine::Ref<PlayGameScene> self(this);
            // The same 0.5 s retry as in ShowWaitingDialog, ended by success or by the scene going
            // away.
            CallActionDelay(
                [self, customdata] {
                    if (self) self->RetryShowWrongRomNameDialog(customdata);
                },
                kDialogRetryDelay);
            return;
        }
        if (auto* host = corvaneManager()) host->PauseGame();
    }
    // Set for a reused dialog as well, replacing whatever quit callback its earlier state had.
    dialog->OnQuitClickCB = Bound(&PlayGameScene::OnQuitMultiplayer);
}

void PlayGameScene::RetryShowWrongRomNameDialog(const std::string& customdata) {
    ShowWrongRomNameDialog(customdata);
}

void PlayGameScene::CloseWaitingDialog(const std::string&) {
    auto* dialog = dialogWaitingMult.get();
    if (!dialog) return;
    dialog->FinishWaiting();
    // Emptied before CloseAllDialog runs, which would otherwise call FinishWaiting on the same
    // dialog a second time.
    dialogWaitingMult.reset();
    timeResumeTouchManager = kTouchReturnDelay;
    SetInputUpdate(true);
    if (!OpenDialogs().empty()) {
        // The overload with an argument is the base scene's; the one without is this class's own,
        // which deals with the pause menu and the session.
        CloseAllDialog("true");
        CloseAllDialog();
    }
    ApplyTouchLayout();
    // Comes last and also covers the case where no other dialog was open: the session has been
    // paused since the waiting dialog appeared, and this sets it running.
    ResumeGame("");
}

void PlayGameScene::CloseAllDialog() {
    auto* host = corvaneManager();
    if (host && host->IsPauseGame()) {
        if (auto* menu = dynamic_cast<IPauseMenu*>(dialogPause.get())) menu->CloseDialog();
        AllowTouchControls();
        // CloseDialog leaves the session paused, so the host is resumed here.
        host->ResumeGame();
    }
    if (auto* dialog = dialogWaitingMult.get()) {
        dialog->FinishWaiting();
        dialogWaitingMult.reset();
    }
}

void PlayGameScene::OnQuitMultiplayer(const std::string&) {
    auto* gm = GameManager::instance();
    const PlayingMode mode = gm ? gm->ModePlay() : PlayingMode::None;
    // The other side is told before the scene changes, since OnDestroy drops the online handler.
    // Local play tells it through the host, online play through the event handler, and in any
    // other mode just the scene changes.
    if (mode == PlayingMode::Multiplayer_Local) {
        if (auto* host = corvaneManager()) host->SendQuitMessage();
    } else if (mode == PlayingMode::Multiplayer_Online) {
        SendMultiplayerOnlineEventInternal(MenuEvent::ON_BACK_TO_MAINMENU);
    }
    if (auto* scenes = SceneController::instance()) scenes->ChangeScene("MainMenu");
}

void PlayGameScene::ClientReconnect(const std::string&) {
    if (auto* host = corvaneManager()) host->ClientReconnect();
}

int PlayGameScene::GetMarquelHighScore() {
    auto* host = corvaneManager();
    // Without a session host the score reads as 0.
    return host ? host->GetLocalMarquelHighScore() : 0;
}

void PlayGameScene::SetFPSIndicatorStatus(bool enabled) {
    if (auto* area = _fpsDebugArea.get()) area->SetActive(enabled);
    engine::Prefs::SetInt(kShowFpsPref, enabled ? 1 : 0);
}

void PlayGameScene::SendMultiplayerOnlineEventInternal(MenuEvent even) {
    // Does nothing without a handler, as in single-player and local play.
    if (corvaneMultiEventHandle) corvaneMultiEventHandle->SendRequest(even);
}

// ---- background and foreground

void PlayGameScene::OnApplicationPause(bool paused) {
    auto* host = corvaneManager();
    if (paused) {
        auto* tutorial = TutorialFlow::instance();
        // Single-player play goes to the background behind the pause menu. During a tutorial step
        // this is left out, because the pause press would end the tutorial.
        if (!IsMultiplayer() && !(tutorial && tutorial->InTutorial())) OnPauseButtonClicked();
        // With the network gone, a two-player session gets neither the event nor the host call,
        // and the return below applies the same test.
        if (IsMultiplayer() && !NetworkManager::IsConnect()) return;
        if (IsOnline()) SendMultiplayerOnlineEventInternal(MenuEvent::ON_ENTER_BACKGROUND);
        if (host) host->OnEnterBackGround();
        return;
    }
    if (IsMultiplayer() && !NetworkManager::IsConnect()) return;
    if (IsOnline()) SendMultiplayerOnlineEventInternal(MenuEvent::ON_ENTER_FOREGROUND);
    // Coming back does not close the pause menu opened on the way out; the player resumes from it.
    if (host) host->OnEnterForeGround();
}
