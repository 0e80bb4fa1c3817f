#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"

// Changes scenes behind a full-screen curtain: the next scene loads with its activation held
// while the curtain fades in and the music dips; once the load is ready the scene activates
// and the curtain fades out as the music rises. A change asked for while one runs is ignored.
class SceneFader : public engine::Component {
public:
    // The curtain (scene data); inactive while no change runs.
    engine::Ref<engine::Image> _fader;

    // Starts a change of `duration` seconds in all (half to cover, half to uncover); false when
    // it was not started (a change is running, or the scene is unknown).
    bool FadeLoadScene(const std::string& sceneName, float duration, engine::Color fadeColor,
                       std::function<void()> onDone);
    engine::Routine FadeIE(std::string sceneName, float duration, engine::Color fadeColor,
                           std::function<void()> onDone);
    bool isFading() const { return fading_; }

    // How often the change ran its clean-up pass while covered (the engine keeps no unused
    // resources, so the pass only counts).
    static inline int cleanupPasses = 0;

private:
    bool fading_ = false;
};
