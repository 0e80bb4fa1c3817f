/*
 * Computes world placement by walking from an object up its parents and multiplying one affine map
 * per level, and implements the quaternion operations. Nothing is cached: each call climbs the
 * chain again, so a changed parent shows at once and the cost grows with depth.
 */
#include "engine/gfx/Transform.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// 2D affine map with a separate z: p' = M p + t.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1;  // [a b; c d]
    float tx = 0, ty = 0;
    float sz = 1, tz = 0;

    Vector3 Apply(Vector3 p) const {
        return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, sz * p.z + tz};
    }
    // The local map acts first. With a parent of scale 2 at x 10 and a child at x 3, tx becomes 2
    // * 3 + 10 = 16.
    Affine Then(const Affine& local) const {  // this * local
        Affine r;
        r.a = a * local.a + b * local.c;
        r.b = a * local.b + b * local.d;
        r.c = c * local.a + d * local.c;
        r.d = c * local.b + d * local.d;
        r.tx = a * local.tx + b * local.ty + tx;
        r.ty = c * local.tx + d * local.ty + ty;
        r.sz = sz * local.sz;
        r.tz = sz * local.tz + tz;
        return r;
    }
};

// Scale comes before rotation, so localScale stretches the object along its own axes; the anchored
// position is added last, unscaled.
Affine Local(const GameObject& o) {
    const RectTransform& rt = o.rect();
    float rad = rt.rotationZ * kDegToRad;
    float cs = std::cos(rad), sn = std::sin(rad);
    Affine m;
    m.a = cs * rt.localScale.x;
    m.b = -sn * rt.localScale.y;
    m.c = sn * rt.localScale.x;
    m.d = cs * rt.localScale.y;
    m.tx = rt.anchoredPosition.x;
    m.ty = rt.anchoredPosition.y;
    m.sz = rt.localScale.z;
    m.tz = rt.positionZ;
    return m;
}

// Each parent goes on the left, since its map acts after those of its descendants.
Affine WorldAffine(const GameObject& o) {
    Affine m = Local(o);
    for (const GameObject* p = o.parent(); p; p = p->parent()) m = Local(*p).Then(m);
    return m;
}
}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Applied z first, then x, then y.
    Quaternion qx = AngleAxis(xDeg, {1, 0, 0});
    Quaternion qy = AngleAxis(yDeg, {0, 1, 0});
    Quaternion qz = AngleAxis(zDeg, {0, 0, 1});
    return qy * qx * qz;
}

// Dividing by the length lets callers pass an axis that is not normalized; a zero axis gives no
// rotation. 90 degrees about z yields z and w of about 0.707.
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (len <= 0) return identity();
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Holds for unit quaternions only, as nothing is normalized here.
Vector3 Quaternion::operator*(Vector3 v) const {
    // v + 2w (q x v) + 2 q x (q x v)
    float cx = y * v.z - z * v.y, cy = z * v.x - x * v.z, cz = x * v.y - y * v.x;
    float ccx = y * cz - z * cy, ccy = z * cx - x * cz, ccz = x * cy - y * cx;
    return {v.x + 2 * (w * cx + ccx), v.y + 2 * (w * cy + ccy), v.z + 2 * (w * cz + ccz)};
}

Vector3 TransformPoint(const GameObject& obj, Vector3 localPoint) {
    return WorldAffine(obj).Apply(localPoint);
}

Vector3 InverseTransformPoint(const GameObject& obj, Vector3 p) {
    Affine m = WorldAffine(obj);
    float det = m.a * m.d - m.b * m.c;
    // A zero scale on the object or a parent flattens space and has no inverse, so the origin is
    // returned instead of dividing by zero.
    if (det == 0 || m.sz == 0) return {};
    float x = p.x - m.tx, y = p.y - m.ty;
    return {(m.d * x - m.b * y) / det, (-m.c * x + m.a * y) / det, (p.z - m.tz) / m.sz};
}

Vector3 WorldPosition(const GameObject& obj) {
    return WorldAffine(obj).Apply({0, 0, 0});
}

void SetWorldPosition(GameObject& obj, Vector3 worldPosition) {
    // Position is stored relative to the parent, so the world point is first mapped into the
    // parent's space; a root needs no mapping.
    Vector3 local =
        obj.parent() ? InverseTransformPoint(*obj.parent(), worldPosition) : worldPosition;
    obj.rect().SetLocalPosition(local);
}

// Multiplies scales per axis and ignores rotation, so under a rotated parent with uneven scale the
// result is only approximate.
Vector3 LossyScale(const GameObject& obj) {
    Vector3 s = obj.rect().localScale;
    for (const GameObject* p = obj.parent(); p; p = p->parent()) {
        s.x *= p->rect().localScale.x;
        s.y *= p->rect().localScale.y;
        s.z *= p->rect().localScale.z;
    }
    return s;
}

// The sum is not wrapped: 270 under 180 gives 450.
float WorldRotationZ(const GameObject& obj) {
    float r = 0;
    for (const GameObject* p = &obj; p; p = p->parent()) r += p->rect().rotationZ;
    return r;
}

}  // namespace engine
