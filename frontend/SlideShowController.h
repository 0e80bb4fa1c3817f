#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/FrameworkSeams.h"

namespace engine {
class Animator;
class VideoPlayer;
}  // namespace engine

// The main menu's background clip of the chosen title: on its first frame it names the clip
// ("Video/StartMenuVideo{n}.mp4" under the streaming assets, n = indexGame + 1), mutes its
// first track while sound is off, asks for it to be prepared and plays it once it is; a clip
// not prepared within 15 checks, 1 s apart, is not played and the menu goes on without it.
// The player is the scene's (looping, drawing on an image); its sound follows the support
// screens through IMenuVideo.
class SlideShowController : public engine::Component, public IMenuVideo {
public:
    static constexpr int kPreparedChecks = 15;
    static constexpr double kCheckSeconds = 1;

    engine::Ref<engine::VideoPlayer> _videoController;
    engine::Ref<engine::Animator> _mainMenuFadeInAnimator;

    engine::VideoPlayer* videoController() const { return _videoController.get(); }
    bool isEnable() const { return _isEnable; }
    // true: stores it and stops the fade-in animator; false: stores it.
    void SetIsEnable(bool value);

    // The clip of a title (indexGame counted from 0).
    static std::string VideoUrl(int indexGame);
    // Mutes or unmutes a track of the clip (the support screens mute it while open).
    void SetAudioTrackMute(int track, bool mute) override;

    // Checks at most kPreparedChecks times, kCheckSeconds apart, and plays once prepared.
    engine::Routine playVideo();
    int checks() const { return checks_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool _isEnable = false;
    int checks_ = 0;
};
