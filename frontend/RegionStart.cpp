#include "frontend/RegionStart.h"

#include "backend/AccountManager.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "framework/DialogOpener.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/SceneController.h"
#include "frontend/MainMenuScene.h"
#include "saves/GameSave.h"
#include "services/AdsManager.h"

namespace {

constexpr float kButtonLockSeconds = 0.5f;

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

}  // namespace

void RegionStart::OnStartButtonClicked() {
    if (mainMenu && mainMenu->lockAllButtons()) return;
    auto* gm = GameManager::instance();
    if (!gm) return;
    auto* account = AccountManager::instance();
    if (account && account->HasLocalSaveForReconnect()) {
        engine::Ref<RegionStart> self(this);
        gm->CreateYesNoDialog(
            "", L("_DIALOG_TITLE_RESUME_OFFLINE_SAVE"), L("_DIALOG_CONTENT_RESUME_OFFLINE_SAVE"),
            L("_AP_RESUME"), L("_DIALOG_BUTTON_DISCARD"),
            [self](const std::string& data) {
                if (self) self->ResumeOfflineSave(data);
            },
            [self](const std::string& data) {
                if (self) self->DiscardOfflineSave(data);
            },
            true, true, nullptr);
        return;
    }
    DialogOpener* opener = gm->DIALOG_OPENER();
    engine::Ref<RegionStart> self(this);
    auto handOver = [self](BaseGameDialog& dialog) {
        if (auto* start = dynamic_cast<IStartGameDialog*>(&dialog))
            start->SetStartGame([self](const std::string& data) {
                if (self) self->StartCorvane(data);
            });
    };
    if (!opener || !opener->OpenDialog(dialogStartGameTemplate, "", handOver))
        engine::Log::Warning("RegionStart: the start dialog did not open");
}

namespace {

// Play starts at once from the answer: lock the menu meanwhile so a second press starts
// nothing.
void StartSingle(RegionStart& region, MainMenuScene* menu) {
    if (menu) {
        if (menu->lockAllButtons()) return;
        menu->SetLockAllButtons(true);
        engine::Ref<MainMenuScene> keep(menu);
        menu->CallActionDelay(
            [keep] {
                if (keep) keep->SetLockAllButtons(false);
            },
            kButtonLockSeconds);
    }
    if (auto* gm = GameManager::instance()) gm->SetModePlay(PlayingMode::Single);
    region.StartCorvane("");
}

}  // namespace

void RegionStart::ResumeOfflineSave(const std::string&) {
    if (auto* store = GameSave::Instance()) {
        store->SetCurFilePath(store->GetSlotPath(-1));
        store->CheatEnabled = store->GetSlotCheatStatus(-1);
    }
    StartSingle(*this, mainMenu.get());
}

void RegionStart::DiscardOfflineSave(const std::string&) {
    if (auto* store = GameSave::Instance()) {
        store->Delete(-1);
        store->SetCurFilePath("");
        store->CheatEnabled = false;
    }
    if (auto* account = AccountManager::instance()) account->SetHasLocalSaveForReconnect(false);
    StartSingle(*this, mainMenu.get());
}

void RegionStart::StartCorvane(const std::string&) {
    engine::MainThread::Post([menu = mainMenu]() {
        if (menu)
            menu->StopMusic();
        else if (auto* audio = AudioController::instance())
            audio->StopMusic();
        if (auto* ads = AdsManager::instance(); ads && ads->bannerController)
            ads->bannerController->Destroy();
        if (auto* sc = SceneController::instance()) sc->ChangeScene("Game");
    });
}
