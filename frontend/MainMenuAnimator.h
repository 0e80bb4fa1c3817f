#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class MainMenuScene;
class SlideShowController;

// What the main menu's intro animation calls at its key frames: three sound effects, the
// background video's stop, and the end of the intro (the logo is in place, the slide show may
// run).
class MainMenuAnimator : public engine::Component {
public:
    engine::Ref<MainMenuScene> _mainMenu;
    engine::Ref<SlideShowController> _slideShow;
    std::shared_ptr<engine::AudioClip> _flySfx;
    std::shared_ptr<engine::AudioClip> _stMapSfx;
    std::shared_ptr<engine::AudioClip> _hoodUpSfx;

    // Through the menu's PlaySfx, which plays nothing while sound is off.
    void PlayFlySfx();
    void PlayStMapSfx();
    void PlayHoodUpSfx();
    // Stops the slide show's video player.
    void StopVideo();
    // Raises GameConfigs::isLoadedLogo (the cross-promotion strip waits for it), then enables
    // the slide show.
    void EnableSlideShow();

private:
    void Play(const std::shared_ptr<engine::AudioClip>& clip);
};
