/*
 * Handles the choices offered before play: a new single game, local multiplayer, or a saved slot.
 * Loading is the longest path: it passes a reachability check, possibly a sign-in check and a wait
 * for a running sync, and ends in _ShowDialogLoadSave. The sync callbacks rejoin that path, on
 * success directly and on failure through a question. startGame must be set before play is chosen,
 * since a new game calls it and the slot dialog receives a copy.
 */
#include "emulation/play/DialogStartGame.h"

#include <utility>

#include "backend/ServicesManager.h"
#include "emulation/play/DialogSaveLoad.h"
#include "emulation/play/SaveSyncWait.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "framework/DialogLoading.h"
#include "framework/DialogOpener.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "saves/GameSave.h"

namespace {

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

}  // namespace

// Returns null without a manager or an opener. The prepare function is handed on to the opener so
// that the caller can fill in the new dialog.
BaseGameDialog* DialogStartGame::Open(const engine::Prefab& dialogTemplate, const std::string& data,
                                      const std::function<void(BaseGameDialog&)>& prepare) {
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    return opener ? opener->OpenDialog(dialogTemplate, data, prepare) : nullptr;
}

void DialogStartGame::OnEnable() {
    auto* store = GameSave::Instance();
    if (_btnLoad) _btnLoad->gameObject()->SetActive(store && store->CountSave() > 0);
    if (_btnMulti) {
        _btnMulti->gameObject()->SetActive(true);
        // For class 0 the button stays visible but disabled and nearly transparent. The
        // CanvasGroup that carries the fade is added if the template has none.
        if (GameSave::AccountAgeClass() == 0) {
            _btnMulti->SetEnabled(false);
            auto* group = _btnMulti->GetComponent<engine::CanvasGroup>();
            if (!group) group = _btnMulti->gameObject()->AddComponent<engine::CanvasGroup>();
            group->alpha = 0.1f;
        }
    }
    if (_btnGameVersion) _btnGameVersion->gameObject()->SetActive(false);
    if (_imgGameVersion) {
        const std::string code = GameConfigs::ROMLanguageCode();
        const std::pair<const char*, const std::shared_ptr<engine::Sprite>*> flags[] = {
            {"EN", &sprite_en}, {"ES", &sprite_es}, {"EU", &sprite_eu}, {"DE", &sprite_de},
            {"JP", &sprite_jp}, {"US", &sprite_us}, {"FR", &sprite_fr}};
        // A code that matches no entry leaves the template's sprite in place. The table stores
        // pointers, so only the chosen sprite is copied.
        for (const auto& [name, sprite] : flags)
            if (code == name) {
                _imgGameVersion->sprite = *sprite;
                break;
            }
    }
}

void DialogStartGame::Update() {
    // Follows the connection each frame. This is a separate switch from SetEnabled, so a
    // connection does not undo the disabling done in OnEnable.
    if (_btnMulti) _btnMulti->SetInteractable(NetworkManager::IsConnect());
}

// ---- controls

void DialogStartGame::OnSinglePlayClicked() {
    auto* gm = GameManager::instance();
    BaseGameScene* menu = gm ? gm->MainMenuScene() : nullptr;
    if (!menu) {
        engine::Log::Error("DialogStartGame: no main menu to start the game from");
        return;
    }
    // The menu-wide lock makes a quick second click return here instead of starting the game
    // twice.
    if (menu->lockAllButtons()) return;
    menu->SetLockAllButtons(true);
    // A new game: nothing of an earlier load carries over.
    if (auto* store = GameSave::Instance()) {
        store->SetCurFilePath("");
        store->CheatEnabled = false;
    }
    gm->SetModePlay(PlayingMode::Single);
    // The save path and cheat flag must be cleared and the mode set before this call, so that play
    // starts from the new state.
    if (startGame)
        startGame("");
    else
        engine::Log::Error("DialogStartGame: no way into play was handed over");
    engine::Ref<BaseGameScene> keep(menu);
    // Scheduled on the menu, not on this dialog, so the unlock does not depend on the dialog
    // staying open. It is also reached when startGame is missing, so the menu does not remain
    // locked.
    menu->CallActionDelay(
        [keep] {
            if (keep) keep->SetLockAllButtons(false);
        },
        kButtonLockSeconds);
}

void DialogStartGame::OnMultiplayPlayClicked() {
    const std::string ip = GameManager::getIP();
    if (!ip.empty() && ip != "0.0.0.0") {
        Open(dialogMultiplayerTemplate, kLocal);
        return;
    }
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialog("", L("_DIALOG_CREATEJOIN_CONTENT_NO_INTERNET"), false,
                                     nullptr);
}

void DialogStartGame::OnLoadButtonClicked(const std::string&) {
    auto* gm = GameManager::instance();
    if (!gm) return;
    gm->SetModePlay(PlayingMode::Single);
    engine::Ref<DialogStartGame> self(this);
    if (!AccountManager::IsCloudReachable()) {
        // The retry callback runs this handler again from the top, so reachability, sign-in and
        // sync are all checked afresh.
        gm->CreateNoInternetSignInRequiredDialog(
            [self](const std::string& data) {
                if (self) self->OnLoadButtonClicked(data);
            },
            nullptr, "", true);
        return;
    }
    // Class 0 skips both the sign-in and the sync wait and goes straight to the slots.
    if (GameSave::AccountAgeClass() != 0) {
        auto* account = AccountManager::instance();
        if (!account || !account->IsAuthenticated()) {
            if (auto* services = ServicesManager::instance()) services->ShowRequiredSignIn();
            return;
        }
        if (account->IsSaveSyncing()) {
            // Another step's spinner (a sign-in) is showing: its end decides what comes next.
            if (GameManager::mLoadingDialog) return;
            // The callbacks are registered before the spinner opens. The slot dialog follows from
            // _OnSaveSyncSuccess, not from this call.
            RegisterSyncCallbacks();
            FinishSyncSpinner();
            OpenSyncSpinner();
            return;
        }
    }
    _ShowDialogLoadSave("");
}

void DialogStartGame::OnGameVersionButtonClicked(const std::string& data) {
    Open(dialogSelectGameVersionTemplate, data);
}

// ---- loading

void DialogStartGame::_ShowDialogLoadSave(const std::string&) {
    // Must come before the opening: DialogSaveLoad::Update opens its own spinner whenever this
    // flag is set, which would cover the slots even after the user declined another sync.
    if (auto* account = AccountManager::instance()) account->SetIsSaveSyncing(false);
    // The lambda holds its own copy of startGame, so it does not reach back into this dialog. The
    // cast leaves a dialog of another type untouched.
    Open(dialogSaveLoadTemplate, DialogSaveLoad::kLoad, [start = startGame](BaseGameDialog& d) {
        if (auto* slots = dynamic_cast<DialogSaveLoad*>(&d)) slots->startGame = start;
    });
}

void DialogStartGame::RegisterSyncCallbacks() {
    SaveSyncWait::RegisterCallbacks(this);
}

void DialogStartGame::OpenSyncSpinner() {
    dialogSyncing = engine::Ref<DialogLoading>(SaveSyncWait::OpenSpinner());
}

void DialogStartGame::FinishSyncSpinner() {
    // The member is emptied before the spinner is finished, so a nested call finds nothing to
    // close and cannot finish it twice.
    if (auto spinner = std::exchange(dialogSyncing, {})) spinner->FinishedLoading("");
}

void DialogStartGame::_OnSaveSyncSuccess() {
    FinishSyncSpinner();
    _ShowDialogLoadSave("");
}

void DialogStartGame::_OnSaveSyncFail(AccountManager::ESaveSyncingError error) {
    FinishSyncSpinner();
    engine::Ref<DialogStartGame> self(this);
    SaveSyncWait::AskAfterFailure(
        error,
        [self](const std::string& data) {
            if (self) self->_OnClickSyncAgain(data);
        },
        [self](const std::string& data) {
            if (self) self->_ShowDialogLoadSave(data);
        });
}

void DialogStartGame::_OnClickSyncAgain(const std::string&) {
    auto* account = AccountManager::instance();
    if (!account) return;
    account->SyncSave(true);
    // When the request starts no sync, no callback would follow, so nothing is registered and no
    // spinner opens.
    if (!account->IsSaveSyncing()) return;
    RegisterSyncCallbacks();
    // The shared loading dialog is closed as well as this dialog's own spinner, so that only the
    // new one is left to wait on.
    if (auto shared = std::exchange(GameManager::mLoadingDialog, {})) shared->FinishedLoading("");
    FinishSyncSpinner();
    OpenSyncSpinner();
}
