/*
 * Drives the in-game pause menu, from its opening through saving, settings and leaving play. Two
 * paths lead to the slot dialog. The save button keeps the menu open beneath it and reports the
 * outcome through OnSaveCompleted, while the exit question closes the menu first and hands its
 * answers to a shared ExitContext. That context carries copies of the slot template and play
 * scene, so its answers work after the menu is gone. Callbacks that do need the menu capture a Ref
 * to it and test it before use. A stored preference marks the first-run tour as done and changes
 * how the menu closes.
 */
#include "emulation/play/DialogPause.h"

#include <cmath>
#include <utility>

#include "emulation/play/DialogSaveLoad.h"
#include "emulation/play/SaveSyncWait.h"
#include "emulation/play/TutorialFlow.h"
#include "emulation/session/CorvaneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/DialogOpener.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "framework/SceneController.h"
#include "framework/StringFormat.h"
#include "framework/UnicodeText.h"
#include "input/ControlNavigationHandler.h"
#include "multiplayer/MultiplayerManager.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/WebviewManager.h"

namespace {

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

// Gives null when the game manager or its opener is absent, or when the opener returns none, so
// callers test the result before they attach callbacks to it.
BaseGameDialog* OpenTemplate(const engine::Prefab& dialogTemplate, const std::string& data) {
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    return opener ? opener->OpenDialog(dialogTemplate, data) : nullptr;
}

void GoToMainMenu() {
    if (auto* scenes = SceneController::instance()) scenes->ChangeScene("MainMenu");
}

// Real time in 100 ns units, rounded to the nearest: 1.5 s gives 15,000,000. Awake and Update both
// read this clock, so the difference between their values is elapsed time.
int64_t RealTicks() {
    return static_cast<int64_t>(
        std::llround(engine::Time::realtimeSinceStartup() * DialogPause::kTicksPerSecond));
}

constexpr int kUpperCenter = static_cast<int>(engine::TextAnchor::UpperCenter);

}  // namespace

// ---- the exit question's answers, which outlive the menu

struct DialogPause::ExitContext : std::enable_shared_from_this<ExitContext> {
    // A copy of the menu's template, because the menu may be destroyed before the player answers
    // the exit question.
    engine::Prefab slotTemplate;
    // The play scene that opened the menu (an IPauseMenuScene).
    engine::Ref<BaseGameScene> playScene;
    // Play was left for the main menu, or a save that decides so is under way.
    bool leaving = false;

    // Null both when the reference is empty and when the scene does not implement IPauseMenuScene,
    // so each caller tests it.
    IPauseMenuScene* Scene() const { return dynamic_cast<IPauseMenuScene*>(playScene.get()); }

    // Does nothing once `leaving` is set, so a dialog that closes on the way to the main menu
    // cannot restart play. It passes null where the resume button passes the menu's object, as the
    // menu has already closed.
    void Resume() {
        if (leaving) return;
        if (auto* scene = Scene()) scene->ResumeOnPause(nullptr);
    }
    void SendQuitMessage() {
        if (auto* scene = Scene())
            if (auto* host = scene->corvaneManager()) host->SendQuitMessage();
    }
    void Quit() {
        // Set before the calls below, so a close callback that fires during them finds the
        // decision made and does not resume.
        leaving = true;
        SendQuitMessage();
        GoToMainMenu();
    }
    // The scene carries out the multiplayer exit and receives the answer's data. The direct jump
    // to the main menu is only the fallback when there is no usable scene, so the player still
    // gets out.
    void QuitMultiplayer(const std::string& data) {
        leaving = true;
        if (auto* scene = Scene())
            scene->OnQuitMultiplayer(data);
        else
            GoToMainMenu();
    }
    void Save() {
        SendQuitMessage();
        SaveAndGoMainMenu();
    }
    // Opens the slot dialog in save mode and wires its three ways out: a completed save goes to
    // the main menu, a cancelled ad only closes the loading dialogs, and a close without a save
    // resumes play.
    void SaveAndGoMainMenu() {
        auto* slots =
            dynamic_cast<DialogSaveLoad*>(OpenTemplate(slotTemplate, DialogSaveLoad::kSave));
        // The menu behind the question has closed by now, so without this resume nothing would be
        // left on screen to unfreeze the game.
        if (!slots) {
            engine::Log::Warning("DialogPause: the slot dialog did not open");
            Resume();
            return;
        }
        // Works only because MakeExitContext creates the context with make_shared. The callbacks
        // share ownership, which keeps the context alive after the question that started the save
        // has gone.
        auto self = shared_from_this();
        // `leaving` is set first, so if the slot dialog's close event comes afterwards, its
        // listener returns without resuming.
        slots->onSaveCompleted = [self](const std::string&) {
            self->leaving = true;
            GoToMainMenu();
        };
        slots->onLoadingAdCanceled = [](const std::string&) {
            if (auto* gm = GameManager::instance())
                gm->CloseAllLoadingDialogs("OnLoadingAdCanceled");
        };
        // Left without a save: back into play.
        engine::Ref<DialogSaveLoad> slotsRef(slots);
        // Three cases meet here. After a completed save `leaving` is true and nothing happens;
        // while a save is still running the decision is left to onSaveCompleted; otherwise the
        // player backed out and play resumes. The reference is tested because the dialog may no
        // longer exist when the event arrives.
        slots->onCloseEvent.AddListener([self, slotsRef](const std::string&) {
            if (self->leaving || (slotsRef && slotsRef->IsSaving())) return;
            self->Resume();
        });
    }
};

// Must run while the menu still holds its scene and template. Each call returns a fresh context
// with `leaving` false, so all the answers of one question have to share a single context to see
// each other's decision.
std::shared_ptr<DialogPause::ExitContext> DialogPause::MakeExitContext() {
    auto ctx = std::make_shared<ExitContext>();
    ctx->slotTemplate = dialogSaveLoadTemplate;
    ctx->playScene = _playGameScene;
    return ctx;
}

// ---- derived values

IPauseMenuScene* DialogPause::playGameScene() {
    return dynamic_cast<IPauseMenuScene*>(_playGameScene.get());
}

void DialogPause::SetPlayScene(BaseGameScene* scene) {
    _playGameScene = engine::Ref<BaseGameScene>(scene);
}

CorvaneManager* DialogPause::corvaneManager() {
    auto* scene = playGameScene();
    return scene ? scene->corvaneManager() : nullptr;
}

// A missing preference reads as 0, so a new player gets the tour; only the exact value 1 counts as
// done.
bool DialogPause::isCompletedTutorialDialogPause() const {
    return engine::Prefs::GetInt(kTutorialDonePref, 0) == 1;
}

void DialogPause::SetIsCompletedTutorialDialogPause(bool done) {
    engine::Prefs::SetInt(kTutorialDonePref, done ? 1 : 0);
}

// False when no play scene or host is set, so the menu then behaves as in single-player.
bool DialogPause::IsMultiplayer() {
    auto* host = corvaneManager();
    return host && host->IsInMultiplayerMode();
}

// Asks the game manager for the play mode and needs no play scene, unlike IsMultiplayer, which
// also covers local two-player play.
bool DialogPause::IsOnline() const {
    auto* gm = GameManager::instance();
    return gm && gm->ModePlay() == PlayingMode::Multiplayer_Online;
}

void DialogPause::HideBanner() {
    if (auto* ads = AdsManager::instance())
        if (auto* banner = ads->bannerController.get()) banner->Hide();
}

// The play scene keeps the banner only while this menu is the one dialog open.
void DialogPause::ShowBanner() {
    if (auto* ads = AdsManager::instance())
        if (auto* banner = ads->bannerController.get()) banner->Show();
}

// ---- life cycle

void DialogPause::Awake() {
    if (IsOnline()) {
        if (_txtTimeOut) _txtTimeOut->gameObject()->SetActive(true);
        auto* hub = MultiplayerManager::Instance();
        // Without a hub the limit is 0. Update then finds 0 < 0 false and never writes the
        // countdown.
        MaxTimeWaiting = hub ? hub->wattingSeconds : 0;
        startTime = RealTicks();
        timeSpent = 0;
        // The suffix supplies the {0} placeholder that Update replaces with the seconds left.
        formatTimeOut = L("_DIALOG_WAITING_MULTI_CONTENT_WAITING_2") + kCountdownSuffix;
    } else if (_txtTimeOut) {
        _txtTimeOut->gameObject()->SetActive(false);
    }
}

void DialogPause::OnEnable() {
    // Depends on the play scene: if none is set when this runs, save and settings are shown as in
    // single-player.
    const bool mp = IsMultiplayer();
    if (_btnSaveGame) _btnSaveGame->gameObject()->SetActive(!mp);
    if (_btnSettings) _btnSettings->gameObject()->SetActive(!mp);
    // Hidden in every mode, which also makes the tour skip its reward step unless something shows
    // the button again.
    if (_btnReward) _btnReward->gameObject()->SetActive(false);
}

void DialogPause::Start() {
    if (auto* analytics = AnalyticsManager::instance()) analytics->PauseMenuOpen();
    ShowBanner();
    if (engine::Screen::height() < kSmallScreenHeight) ShrinkForSmallScreen();
    const bool done = isCompletedTutorialDialogPause();
    // Until the tour is done the physical back button cannot close the menu;
    // OnTutorialRewardsComplete lifts this.
    SetCanBeClosedByPhysicalBackBtn(done);
    auto* tutorial = TutorialFlow::instance();
    // The tour points at the settings button, which OnEnable hides in two-player play, so it does
    // not start there.
    if (!done && tutorial && !IsMultiplayer() && _btnSettings) {
        engine::Ref<DialogPause> self(this);
        tutorial->PlayAction(_btnSettings->gameObject(), L("_TUTORIAL_STATE_OPTIONBUTTON"), nullptr,
                             [self] {
                                 if (self) self->OnTutorialOptionComplete();
                             });
    }
}

// Scales the grid's cells to 80%, so a 200 x 100 cell becomes 160 x 80, then offsets the grid and
// its labels to suit. The changes are relative to the current values, so a second call would
// shrink the grid again; Start makes the one call.
void DialogPause::ShrinkForSmallScreen() {
    engine::GridLayoutGroup* grid = _btnLayoutGroup.get();
    if (!grid) return;
    grid->cellSize = {grid->cellSize.x * 0.8f, grid->cellSize.y * 0.8f};
    engine::GameObject* obj = grid->gameObject();
    obj->rect().anchoredPosition.y -= 25;
    for (int i = 0; i < obj->childCount(); ++i) {
        engine::GameObject* cell = obj->GetChild(i);
        for (int j = 0; j < cell->childCount(); ++j) {
            engine::GameObject* inner = cell->GetChild(j);
            // Only objects two levels below the grid that carry a Text are moved; icons and other
            // children stay where they are.
            if (inner->GetComponent<engine::Text>()) inner->rect().anchoredPosition.y += 20;
        }
    }
}

void DialogPause::Update() {
    if (!IsOnline()) return;
    // Integer division drops the fraction: with a limit of 30, 2.9 s elapsed counts as 2 and the
    // text shows 28. Once the limit is reached the text stops changing, and this method takes no
    // other action.
    timeSpent = (RealTicks() - startTime) / kTicksPerSecond;
    if (timeSpent < MaxTimeWaiting && _txtTimeOut)
        _txtTimeOut->text = StringFormat(formatTimeOut, MaxTimeWaiting - timeSpent);
}

void DialogPause::OnDestroy() {
    HideBanner();
    if (auto* analytics = AnalyticsManager::instance()) analytics->PauseMenuClose();
}

void DialogPause::OnBecomeForeground() {
    BaseGameDialog::OnBecomeForeground();
}

void DialogPause::OnBecomeBackground() {
    BaseGameDialog::OnBecomeBackground();
    HideBanner();
}

void DialogPause::OnOpen(const std::string& data) {
    BaseGameDialog::OnOpen(data);
}

void DialogPause::OnClose(const std::string& data) {
    // Nothing clears this again, so one menu instance serves one opening.
    closed_ = true;
    // During the first-run walk-through the close skips its event, animation and sound.
    if (isCompletedTutorialDialogPause()) BaseGameDialog::OnClose(data);
}

// ---- tutorial

void DialogPause::OnTutorialOptionComplete() {
    // A hidden or missing reward button has nothing to point at, so the tour goes straight to its
    // final step.
    const bool rewardHidden = !_btnReward || !_btnReward->gameObject()->activeSelf();
    auto* tutorial = TutorialFlow::instance();
    if (rewardHidden || IsMultiplayer() || !tutorial) {
        OnTutorialRewardsComplete();
        return;
    }
    engine::Ref<DialogPause> self(this);
    tutorial->PlayAction(_btnReward->gameObject(), L("_TUTORIAL_STATE_REWARDSBUTTON"), nullptr,
                         [self] {
                             if (self) self->OnTutorialRewardsComplete();
                         });
}

// The single end point of the tour, reached from its last step, from a skipped reward step or from
// a resume press midway. Storing the preference also makes OnClose run the base class's close from
// here on.
void DialogPause::OnTutorialRewardsComplete() {
    if (auto* nav = ControlNavigationHandler::Instance()) nav->SetNewStateName(gameObject());
    SetIsCompletedTutorialDialogPause(true);
    SetCanBeClosedByPhysicalBackBtn(true);
}

// ---- controls

void DialogPause::OnResumeClicked(const std::string&) {
    // Closed and only playing its closing animation: it no longer decides about play (the
    // dialogs that replaced it do).
    if (closed_) return;
    if (!isCompletedTutorialDialogPause() && !IsMultiplayer())
        if (auto* tutorial = TutorialFlow::instance()) {
            engine::Ref<DialogPause> self(this);
            tutorial->EndAction([self] {
                if (self) self->OnTutorialRewardsComplete();
            });
        }
    engine::Log::Info("OnResumeClicked");
    HideBanner();
    // Copied before the close, so resuming does not depend on the member once the menu has started
    // to go away.
    engine::Ref<BaseGameScene> scene = _playGameScene;
    OnCloseClicked(std::string("false"));
    if (auto* s = dynamic_cast<IPauseMenuScene*>(scene.get())) s->ResumeOnPause(gameObject());
}

void DialogPause::CloseDialog() {
    HideBanner();
    OnCloseClicked(std::string("false"));
}

void DialogPause::OnSaveClicked() {
    HideBanner();
    SaveAndCloseWhenCompleted();
}

// Leaves the menu open when the slot dialog does not open. No close listener is needed, unlike in
// the exit path, because the menu is still there underneath for the player to resume from.
void DialogPause::SaveAndCloseWhenCompleted() {
    auto* slots =
        dynamic_cast<DialogSaveLoad*>(OpenTemplate(dialogSaveLoadTemplate, DialogSaveLoad::kSave));
    if (!slots) return;
    // Remembered so that OnSaveCompleted can close this dialog.
    dialogSaveLoad = engine::Ref<DialogSaveLoad>(slots);
    engine::Ref<DialogPause> self(this);
    slots->onSaveCompleted = [self](const std::string& data) {
        if (self) self->OnSaveCompleted(data);
    };
    slots->onLoadingAdCanceled = [self](const std::string& data) {
        if (self) self->OnLoadingAdCanceled(data);
    };
}

void DialogPause::OnSettingsClicked() {
    HideBanner();
    BaseGameDialog* opened = OpenTemplate(dialogSettingsTemplate, "");
    if (!opened) return;
    using T = EnumCollection::SettingsType;
    // Tests for an absent list, not an empty one: a list that was set but holds no entries is kept
    // as it is.
    if (!_enabledSettingTypeList)
        _enabledSettingTypeList = std::vector<T>{
            T::GameCenter,  T::GooglePlus,        T::Invite,         T::Music, T::Notification,
            T::Information, T::ZendeskHelpCenter, T::ControlSettings};
    if (auto* settings = dynamic_cast<ISettingsDialog*>(opened))
        settings->Preconfigure(this, nullptr, L("_OPTIONS_TITLE"), _enabledSettingTypeList);
}

void DialogPause::OnMainClicked() {
    HideBanner();
    auto* gm = GameManager::instance();
    // Checked before the menu closes: without a manager no question could be shown, so the menu
    // stays open.
    if (!gm) return;
    // The context and the mode are both taken before the close below, while the menu is sure to
    // hold its scene.
    auto ctx = MakeExitContext();
    const bool mp = IsMultiplayer();
    // An AgeType of 0 selects the last branch, which offers resume or quit but no save. A missing
    // account manager counts as not under age.
    const bool underAge = AccountManager::instance() && AccountManager::instance()->AgeType() == 0;
    // The menu goes first: the question then stays alone, and the menu's own close cannot
    // fail for not being on top.
    OnCloseClicked(std::string(NO_SFX));
    // Shared by every branch as the dismiss action, and also used for cancel in multiplayer and
    // for the resume button in the last branch.
    auto resume = [ctx](const std::string&) { ctx->Resume(); };
    Dialog2Buttons* question = nullptr;
    if (mp) {
        question = gm->CreateYesNoDialog(
            "", L("_DIALOG_TITLE_EXIT_TO_MAIN_MENU"), L("_DIALOG_MULTI_CONTENT_EXIT_TO_MAIN_MENU"),
            L("_DIALOG_BUTTON_QUIT"), L("_DIALOG_BUTTON_CANCEL"),
            [ctx](const std::string& data) { ctx->QuitMultiplayer(data); }, resume, true, true,
            resume);
    } else if (!underAge) {
        question = gm->CreateYesNoDialog(
            "", L("_DIALOG_TITLE_EXIT_TO_MAIN_MENU"), L("_DIALOG_CONTENT_EXIT_TO_MAIN_MENU"),
            L("_DIALOG_BUTTON_SAVE_GAME"), L("_DIALOG_BUTTON_QUIT"),
            [ctx](const std::string&) { ctx->Save(); }, [ctx](const std::string&) { ctx->Quit(); },
            true, true, resume);
    } else {
        question = gm->CreateYesNoDialog(
            "", L("_DIALOG_TITLE_EXIT_TO_MAIN_MENU"), L("_DIALOG_CONTENT_EXIT_GAME"),
            L("_AP_RESUME"), L("_DIALOG_BUTTON_QUIT"), resume,
            [ctx](const std::string&) { ctx->Quit(); }, true, true, resume);
    }
    // The menu has already closed, so if no question appeared play must resume at once.
    if (!question) ctx->Resume();
}

// This and the next two handlers build their own context from the menu's current scene, so they do
// not share the `leaving` mark of a question opened by OnMainClicked.
void DialogPause::OnClickSave(const std::string&) {
    MakeExitContext()->Save();
}

void DialogPause::OnClickCancel(const std::string&) {
    MakeExitContext()->Quit();
}

void DialogPause::SaveAndGoMainMenuWhenCompleted() {
    MakeExitContext()->SaveAndGoMainMenu();
}

void DialogPause::OnSaveCompletedAndGoMainMenu(const std::string&) {
    GoToMainMenu();
}

void DialogPause::OnRewardButtonClicked(const std::string&) {
    HideBanner();
    if (NetworkManager::IsConnect()) {
        OpenTemplate(dialogRewardsTemplate, "");
        return;
    }
    auto* gm = GameManager::instance();
    if (!gm) return;
    engine::Ref<DialogPause> self(this);
    // The retry button calls this handler again, so the question returns until there is a
    // connection or the player gives up.
    gm->CreateNoInternetDialog(
        "",
        [self](const std::string& data) {
            if (self) self->OnRewardButtonClicked(data);
        },
        nullptr, true);
}

// ---- saving

void DialogPause::OnSaveCompleted(const std::string& data) {
    // Done before the manager check, so the slot dialog is closed even when no confirmation can be
    // shown.
    if (auto slots = dialogSaveLoad) slots->CloseWhenOnTop("");
    auto* gm = GameManager::instance();
    if (!gm) return;
    gm->CloseAllLoadingDialogs("onSaveCompleted");
    // Lower-cased so that "True" and "true" match alike. Any other text, including an empty one,
    // shows no confirmation at all.
    const std::string outcome = UnicodeText::ToLower(data);
    engine::Ref<DialogPause> self(this);
    if (outcome == "true") {
        DialogConfirmation* done = gm->CreateConfirmationDialog(
            "", L("_SAVE_COMPLETE"), L("_DIALOG_CONTENT_SIGNED_IN_SUCCESS"),
            [self](const std::string& d) {
                // The rating prompt waits for the confirmation's answer, so the two do not appear
                // together.
                if (self) self->CheckAndShowRateUsDialog(d);
            },
            kUpperCenter);
        if (done) done->ClosePreviousDialogs = false;
        dialogConfirmation = engine::Ref<DialogConfirmation>(done);
    } else if (outcome == "false") {
        dialogConfirmation = engine::Ref<DialogConfirmation>(gm->CreateConfirmationDialog(
            "", L("_DIALOG_TITLE_SIGN_IN_ERROR"), L("_DIALOG_CONTENT_SAVE_SYNCING_ERROR"), nullptr,
            kUpperCenter));
    }
}

void DialogPause::CheckAndShowRateUsDialog(const std::string&) {
    auto* gm = GameManager::instance();
    // The game manager decides whether the prompt is due; this menu only names the placement.
    if (!gm || !gm->ShouldShowRateUsDialog(RateUsPlacement::CloudSave)) return;
    engine::Ref<GameManager> gmRef(gm);
    engine::Ref<DialogPause> self(this);
    Dialog2Buttons* rate = gm->CreateRateUsDialog(
        [gmRef](const std::string& d) {
            if (gmRef) gmRef->OpenAppStore_Review(d);
        },
        [self](const std::string& d) {
            if (self) self->OpenFeedbackDialog(d);
        },
        nullptr);
    if (rate) rate->forceCloseAllDialogsWhenClose = false;
}

// Serves as the rating prompt's second answer. Offline, the retry comes back here and checks the
// connection again.
void DialogPause::OpenFeedbackDialog(const std::string&) {
    if (NetworkManager::IsConnect()) {
        HideBanner();
        if (auto* web = WebviewManager::instance()) web->Show(web->LinkContact(), nullptr, nullptr);
    } else if (auto* gm = GameManager::instance()) {
        engine::Ref<DialogPause> self(this);
        gm->CreateNoInternetDialog(
            "",
            [self](const std::string& d) {
                if (self) self->OpenFeedbackDialog(d);
            },
            nullptr, true);
    }
    // Plays on both paths, with or without a connection.
    PlaySfx(SFX_ID::OPEN);
}

// Only the loading dialogs are closed; the slot dialog stays open, so the player can pick a slot
// again.
void DialogPause::OnLoadingAdCanceled(const std::string& data) {
    if (auto* gm = GameManager::instance()) gm->CloseAllLoadingDialogs("OnLoadingAdCanceled");
    CheckAndShowRateUsDialog(data);
}

// The sync handlers below are kept for a save that waits for a cloud sync first; nothing in
// this title calls them.

void DialogPause::OnSaveSyncSuccess() {
    // The member is emptied before FinishedLoading runs, so a callback that leads back here cannot
    // finish the same spinner twice.
    if (auto loading = std::exchange(dialogLoading, {})) loading->FinishedLoading("");
    HideBanner();
    SaveAndCloseWhenCompleted();
}

// Closes the spinner first, then offers two answers, both of which end in the slot dialog; only
// ShowDialogSave also clears the account's syncing mark.
void DialogPause::OnSaveSyncFail(AccountManager::ESaveSyncingError error) {
    if (auto loading = std::exchange(dialogLoading, {})) loading->FinishedLoading("");
    engine::Ref<DialogPause> self(this);
    SaveSyncWait::AskAfterFailure(
        error,
        [self](const std::string& d) {
            if (self) self->OnClickTryAgainSync(d);
        },
        [self](const std::string& d) {
            if (self) self->ShowDialogSave(d);
        });
}

void DialogPause::OnClickTryAgainSync(const std::string&) {
    HideBanner();
    SaveAndCloseWhenCompleted();
}

void DialogPause::ShowDialogSave(const std::string&) {
    if (auto* account = AccountManager::instance()) account->SetIsSaveSyncing(false);
    SaveAndCloseWhenCompleted();
    // Tested because the slot dialog may have failed to open, which leaves the member without a
    // new one.
    if (auto slots = dialogSaveLoad) slots->SetCanBeClosedIndirectly(false);
}

void DialogPause::SubmitScoreCallback(bool success) {
    engine::Log::Info(std::string("DialogPause: score submitted: ") + (success ? "yes" : "no"));
}
