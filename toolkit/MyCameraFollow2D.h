#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

// Keeps its (camera) object over a target in x and y with critically damped smoothing, after
// every other per-frame step; optionally clamped to a box. z stays the camera's own.
class MyCameraFollow2D : public engine::Component {
public:
    engine::Ref<engine::GameObject> mTarget;
    float mSmoothTimeX = 0.05f;
    float mSmoothTimeY = 0.05f;
    bool mIsBound = false;
    engine::Vector2 mMinPosition{-10, -5};
    engine::Vector2 mMaxPosition{10, 5};
    // The smoothing's speed on x and y, kept between frames (also while clamped).
    engine::Vector2 mVelocity{0, 0};

    void LateUpdate() override;
};
