#include "frontend/RegionStart.h"

#include "engine/core/MainThread.h"
#include "framework/SceneController.h"
#include "frontend/MainMenuScene.h"
#include "services/AdsManager.h"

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
