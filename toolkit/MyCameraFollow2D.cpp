/*
 * Moves the camera object toward its target in each LateUpdate: x and y are smoothed separately,
 * clamped if bounded, then written back in world space.
 */
#include "toolkit/MyCameraFollow2D.h"

#include "engine/core/Time.h"
#include "engine/gfx/Transform.h"

namespace {
// Unlike std::clamp, defined for crossed bounds too (the lower bound is tested first).
float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
}  // namespace

void MyCameraFollow2D::LateUpdate() {
    if (!mTarget) return;
    const engine::Vector3 camera = engine::WorldPosition(*gameObject());
    const engine::Vector3 target = engine::WorldPosition(*mTarget);
    const float dt = static_cast<float>(engine::Time::deltaTime());
    float x = engine::SmoothDamp(camera.x, target.x, mVelocity.x, mSmoothTimeX, dt);
    float y = engine::SmoothDamp(camera.y, target.y, mVelocity.y, mSmoothTimeY, dt);
    if (mIsBound) {
        // Clamped after smoothing, so the box limits the final position: with the default bounds a
        // smoothed x of 12 becomes 10.
        x = Clamp(x, mMinPosition.x, mMaxPosition.x);
        y = Clamp(y, mMinPosition.y, mMaxPosition.y);
    }
    engine::SetWorldPosition(*gameObject(), {x, y, camera.z});
}
