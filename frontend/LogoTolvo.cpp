/*
 * Starts the next scene's load and the logo clip together, then lets the scene activate through
 * OnVideoEnd. Two paths lead there, the player's loop-point event and the time counted in Update,
 * and ended_ lets only the first to arrive act.
 */
#include "frontend/LogoTolvo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/video/VideoPlayer.h"
#include "framework/CorvaneDebug.h"

void LogoTolvo::Awake() {
    CorvaneDebug::Initialise();
    CorvaneDebug::SetCountryCode(countryCode);
    if (_gobjShowLog) _gobjShowLog->SetActive(false);
}

void LogoTolvo::Start() {
    if (auto* world = engine::World::Current()) {
        _loadSceneOperation = world->LoadSceneAsync(kNextScene);
        // Held back, or a load that finishes early would cut the clip short.
        if (_loadSceneOperation) _loadSceneOperation->allowSceneActivation = false;
    }
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
    if (!_videoPlayer) {
        OnVideoEnd();
        return;
    }
    engine::Ref<LogoTolvo> self(this);
    listener_ = _videoPlayer->loopPointReached.AddListener([self](engine::VideoPlayer*) {
        if (self) self->OnVideoEnd();
    });
    _videoPlayer->Play();
}

double LogoTolvo::Limit() const {
    // A 5 s clip gives a limit of 7 s, a length of 0 gives 10 s. Update asks again on each frame,
    // so a length that becomes known late still counts.
    const double length = _videoPlayer ? _videoPlayer->length() : 0;
    return length > 0 ? length + kEndGraceSeconds : kUnknownLengthLimit;
}

void LogoTolvo::Update() {
    if (ended_) return;
    elapsed_ += engine::Time::deltaTime();
    if (elapsed_ >= Limit()) OnVideoEnd();
}

void LogoTolvo::OnVideoEnd() {
    if (ended_) return;
    ended_ = true;
    if (_videoPlayer) {
        _videoPlayer->loopPointReached.RemoveListener(listener_);
        _videoPlayer->gameObject()->SetActive(false);
    }
    if (_loadSceneOperation) _loadSceneOperation->allowSceneActivation = true;
}

void LogoTolvo::OnDestroy() {
    if (_videoPlayer) _videoPlayer->loopPointReached.RemoveListener(listener_);
}
