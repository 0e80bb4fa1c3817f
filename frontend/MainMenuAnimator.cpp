/*
 * Passes the animation's calls on to the menu scene and the slide show, and skips a target that is
 * not set. The slide-show calls are compiled in only when its header exists; without it StopVideo
 * does nothing, while EnableSlideShow still raises the logo flag.
 */
#include "frontend/MainMenuAnimator.h"

#include "engine/video/VideoPlayer.h"
#include "framework/GameConfigs.h"
#include "frontend/MainMenuScene.h"

// TEMPORARY until the front-end widgets land on main.
#if __has_include("frontend/SlideShowController.h")
#define VH_HAVE_SLIDESHOW 1
#include "frontend/SlideShowController.h"
#endif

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
#ifdef VH_HAVE_SLIDESHOW
    if (_slideShow)
        if (auto* video = _slideShow->videoController()) video->Stop();
#endif
}

void MainMenuAnimator::EnableSlideShow() {
    GameConfigs::isLoadedLogo = true;
#ifdef VH_HAVE_SLIDESHOW
    if (_slideShow) _slideShow->SetIsEnable(true);
#endif
}
