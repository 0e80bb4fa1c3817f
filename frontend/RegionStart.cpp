/*
 * Leads from the start button into the "Game" scene. A press either asks about a waiting offline
 * save or opens the start dialog, and both can end in StartCorvane, which posts the scene change
 * to the main thread. StartCorvane passes on no state, so the play mode, save path and cheat flag
 * must be set before it is called. The dialog callbacks hold an engine::Ref to the region and test
 * it, because they may run after the region is gone.
 */
#include "frontend/RegionStart.h"

#include "backend/AccountManager.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "framework/AudioController.h"
#include "framework/DialogOpener.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "framework/SceneController.h"
#include "frontend/MainMenuScene.h"
#include "saves/GameSave.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/KestrelAdsBannerController.h"
#include "services/KestrelAdsInterstitialController.h"

namespace {

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

void PlaySound(SFX_ID id) {
    auto* gm = GameManager::instance();
    if (!gm || !gm->SOUND_ENABLE()) return;
    if (auto* audio = AudioController::instance()) audio->PlaySfx(id);
}

// The mode is shared through GameManager, so the single-player paths here set it rather than rely
// on what an earlier choice left.
void SetSingle() {
    if (auto* gm = GameManager::instance()) gm->SetModePlay(PlayingMode::Single);
}

}  // namespace

void RegionStart::SetMainMenu(MainMenuScene* menu) {
    _mainMenu = menu;
}

bool RegionStart::lockAllButtons() const {
    return _mainMenu && _mainMenu->lockAllButtons();
}

void RegionStart::SetLockAllButtons(bool value) {
    // Without a menu the value is dropped, and lockAllButtons goes on answering false.
    if (_mainMenu) _mainMenu->SetLockAllButtons(value);
}

void RegionStart::OnBtnStartClicked() {
    if (auto* analytics = AnalyticsManager::instance()) analytics->EmulationBoot();
    auto* gm = GameManager::instance();
    auto* account = AccountManager::instance();
    // Without a game manager no prompt can be made; the other branch then calls GoToActionPhase,
    // which returns at once for the same reason.
    if (gm && account && account->HasLocalSaveForReconnect()) {
        engine::Ref<RegionStart> self(this);
        gm->CreateYesNoDialog(
            "", L("_DIALOG_TITLE_HAVE_LOCAL_SAVE_NO_INTERNET"),
            L("_DIALOG_CONTENT_HAVE_LOCAL_SAVE_NO_INTERNET"), L("_DIALOG_BUTTON_RESUME"),
            L("_DIALOG_BUTTON_START_OVER"),
            [self](const std::string& data) {
                if (self) self->ResumeLocalSave(data);
            },
            [self](const std::string& data) {
                if (self) self->StartOver(data);
            },
            true, true, nullptr);
    } else {
        GoToActionPhase("", true);
    }
    PlaySound(SFX_ID::SELECT);
}

void RegionStart::GoToActionPhase(const std::string&, bool shouldReopenStartGameDialog) {
    auto* gm = GameManager::instance();
    if (!gm) return;
    engine::Ref<RegionStart> self(this);
    if (shouldReopenStartGameDialog) {
        DialogOpener* opener = gm->DIALOG_OPENER();
        // Gives the start dialog its way into play. A dialog that does not implement
        // IStartGameDialog opens without it.
        auto handOver = [self](BaseGameDialog& dialog) {
            if (auto* start = dynamic_cast<IStartGameDialog*>(&dialog))
                start->SetStartGame([self](const std::string& data) {
                    if (self) self->StartCorvane(data);
                });
        };
        if (!opener || !opener->OpenDialog(prefabStartGame, "", handOver))
            engine::Log::Warning("RegionStart: the start dialog did not open");
    }
    // Reached whether or not the start dialog was asked for. The rate choice comes back to this
    // method with false, so it does not open a second start dialog.
    if (gm->ShouldShowRateUsDialog(RateUsPlacement::MainMenu))
        gm->CreateRateUsDialog(
            [self](const std::string& data) {
                if (self) self->OpenAppStoreAndStartCorvane(data);
            },
            [self](const std::string& data) {
                if (self) self->OpenFeedbackDialog(data);
            },
            nullptr);
}

void RegionStart::ResumeLocalSave(const std::string&) {
    // Cleared before play starts, so the next press of the start button does not ask about the
    // same save again.
    if (auto* account = AccountManager::instance()) account->SetHasLocalSaveForReconnect(false);
    if (auto* store = GameSave::Instance()) {
        // Slot -1 is the offline save. Its cheat status is loaded together with its path, so the
        // resumed game keeps the mark it was saved with.
        store->SetCurFilePath(store->GetSlotPath(-1));
        store->CheatEnabled = store->GetSlotCheatStatus(-1);
    }
    SetSingle();
    StartCorvane("");
}

void RegionStart::StartOver(const std::string&) {
    if (auto* account = AccountManager::instance()) account->SetHasLocalSaveForReconnect(false);
    if (auto* store = GameSave::Instance()) {
        // The path and the cheat flag are reset along with the slot, so nothing of the deleted
        // save carries over into the new game.
        store->Delete(-1);
        store->SetCurFilePath("");
        store->CheatEnabled = false;
    }
    SetSingle();
    StartCorvane("");
}

void RegionStart::StartNewGame(const std::string&) {
    SetSingle();
    StartCorvane("");
}

void RegionStart::ShowNewGameInterstitialAd() {
    if (_mainMenu) _mainMenu->StopVideo();
    auto* ads = AdsManager::instance();
    engine::Ref<RegionStart> self(this);
    auto done = [self] {
        if (auto* analytics = AnalyticsManager::instance())
            analytics->sendAppsFlyerAdViewEvent("successful_view", "launch_game", "",
                                                "interstitial", "startNewGame");
        // Needs no region, so it runs even when the region is gone; only the start of play depends
        // on it.
        SetSingle();
        if (self) self->StartCorvane("");
    };
    // With no interstitial controller nothing would call the completion, so it is run directly and
    // play still starts.
    if (!ads || !ads->interstitialController) {
        done();
        return;
    }
    ads->interstitialController->ShowAdsInterstitial(nullptr, nullptr, nullptr, done);
}

void RegionStart::OpenAppStoreAndStartCorvane(const std::string&) {
    if (!wasReleaseSubmitAction) return;
    if (auto* gm = GameManager::instance()) gm->OpenAppStore_Review("");
    GoToActionPhase("", false);
}

void RegionStart::OpenFeedbackDialog(const std::string&) {
    if (NetworkManager::IsConnect()) {
        // The contact page; when it closes, the menu opens the start dialog again.
        if (_mainMenu) _mainMenu->OpenContact();
    } else if (auto* gm = GameManager::instance()) {
        // The retry calls this method again, so the connection is tested afresh each time.
        engine::Ref<RegionStart> self(this);
        gm->CreateNoInternetDialog(
            "",
            [self](const std::string& data) {
                if (self) self->OpenFeedbackDialog(data);
            },
            nullptr, true);
    }
    PlaySound(SFX_ID::OPEN);
}

void RegionStart::StartCorvane(const std::string&) {
    // Captures the menu reference instead of this, so the queued work does not depend on the
    // region still existing when it runs.
    engine::MainThread::Post([menu = _mainMenu]() {
        if (menu)
            menu->StopMusic();
        else if (auto* audio = AudioController::instance())
            audio->StopMusic();
        if (auto* ads = AdsManager::instance(); ads && ads->bannerController)
            ads->bannerController->Destroy();
        // The scene change comes last, after the music and the banner have been dealt with.
        if (auto* sc = SceneController::instance()) sc->ChangeScene("Game");
    });
}
