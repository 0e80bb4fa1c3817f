#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

// Makes the image on its object pulse every two minutes: its alpha climbs to 1 and falls back
// to 0 in steps of ALPHA_STEP every 0.015 s, colour unchanged.
class CustomGlow : public engine::Component {
public:
    static constexpr double GLOW_INTERVAL = 120;  // seconds between glows
    static constexpr float ALPHA_STEP = 0.01f;
    static constexpr double GLOW_DURATION = 1.5;  // one half of a glow: 100 steps of 0.015 s
    static constexpr double STEP_WAIT = GLOW_DURATION / 100;

    void GlowButton();

    void Start() override;
    void OnEnable() override;

private:
    engine::Routine Glow();
    void Schedule(double firstDelay);

    bool started_ = false;
    double startTime_ = 0;
};
