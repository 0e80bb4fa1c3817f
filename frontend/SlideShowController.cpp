/*
 * Prepares and plays the menu's background clip, with a coroutine polling the player until it is
 * ready. Awake installs the object as the IMenuVideo and OnDestroy withdraws it.
 */
#include "frontend/SlideShowController.h"

#include "engine/ui/Animator.h"
#include "engine/video/VideoPlayer.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/Installed.h"
#include "services/WebviewManager.h"

std::string SlideShowController::VideoUrl(int indexGame) {
    return WebviewManager::StreamingAssetsPath() + "/Video/StartMenuVideo" +
           std::to_string(indexGame + 1) + ".mp4";
}

void SlideShowController::SetIsEnable(bool value) {
    _isEnable = value;
    if (value && _mainMenuFadeInAnimator) _mainMenuFadeInAnimator->SetEnabled(false);
}

void SlideShowController::SetAudioTrackMute(int track, bool mute) {
    if (_videoController) _videoController->SetDirectAudioMute(track, mute);
}

void SlideShowController::Awake() {
    Installed<IMenuVideo>::Set(this, this);
}

void SlideShowController::Start() {
    if (!_videoController) return;
    _videoController->url = VideoUrl(GameConfigs::indexGame());
    auto* gm = GameManager::instance();
    // Also muted when there is no game manager to ask. Set before playback begins, so no sound
    // slips out.
    _videoController->SetDirectAudioMute(0, !(gm && gm->SOUND_ENABLE()));
    _videoController->Prepare();
    StartCoroutine(playVideo());
}

engine::Routine SlideShowController::playVideo() {
    // The limit is tested after readiness, so the 15th check can still start the clip; 15 checks
    // have 14 waits between them, about 14 s.
    for (checks_ = 1;; ++checks_) {
        // Tested on each pass, because the player may be destroyed during a wait.
        if (!_videoController) co_return;
        if (_videoController->isPrepared()) {
            _videoController->Play();
            co_return;
        }
        if (checks_ >= kPreparedChecks) co_return;
        co_await engine::Seconds{kCheckSeconds};
    }
}

void SlideShowController::OnDestroy() {
    Installed<IMenuVideo>::Clear(this);
}
