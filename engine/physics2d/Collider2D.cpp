/*
 * Places colliders in the world plane through Physics2D's transforms, tests circles against points
 * and each other, and lists a collider with Physics2D from enable to disable.
 */
#include "engine/physics2d/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics2d/Physics2D.h"

namespace engine {

Vector3 Collider2D::worldCenter() const {
    return gameObject() ? Physics2D::TransformPoint(*gameObject(), offset)
                        : Vector3{offset.x, offset.y, 0};
}

void Collider2D::OnEnable() {
    Physics2D::Register(this);
}
void Collider2D::OnDisable() {
    Physics2D::Unregister(this);
}

float CircleCollider2D::worldRadius() const {
    if (!gameObject()) return radius;
    Vector2 s = Physics2D::WorldScale(*gameObject());
    return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

bool CircleCollider2D::OverlapPoint(Vector2 p) const {
    return Vector2::Distance(worldCenter().xy(), p) <= worldRadius();
}

bool CircleCollider2D::Overlaps(const Collider2D& other) const {
    // Only circle pairs are tested; another shape gives false. The comparison is strict, so
    // circles of radius 0.5 with centres 1 apart do not overlap, though OverlapPoint counts the
    // rim.
    if (auto* c = dynamic_cast<const CircleCollider2D*>(&other))
        return Vector2::Distance(worldCenter().xy(), c->worldCenter().xy()) <
               worldRadius() + c->worldRadius();
    return false;
}

}  // namespace engine
