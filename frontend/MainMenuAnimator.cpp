#include "frontend/MainMenuAnimator.h"

#include "engine/video/VideoPlayer.h"
#include "framework/GameConfigs.h"
#include "frontend/MainMenuScene.h"
#include "frontend/SlideShowController.h"

void MainMenuAnimator::Play(const std::shared_ptr<engine::AudioClip>& clip) {
    if (_mainMenu) _mainMenu->PlaySfx(clip);
}

void MainMenuAnimator::PlayFlySfx() {
    Play(_flySfx);
}

void MainMenuAnimator::PlayStMapSfx() {
    Play(_stMapSfx);
}

void MainMenuAnimator::PlayHoodUpSfx() {
    Play(_hoodUpSfx);
}

void MainMenuAnimator::StopVideo() {
    if (_slideShow)
        if (auto* video = _slideShow->videoController()) video->Stop();
}

void MainMenuAnimator::EnableSlideShow() {
    GameConfigs::isLoadedLogo = true;
    if (_slideShow) _slideShow->SetIsEnable(true);
}
