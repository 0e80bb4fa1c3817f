#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;

// A rotation. Only what the system needs: Euler angles in degrees (z last), angle about an
// axis, composition and rotating a vector.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {}; }
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    Quaternion operator*(const Quaternion& o) const;
    Vector3 operator*(Vector3 v) const;
};

// Axis-aligned box: centre and half size.
struct Bounds {
    Vector3 center;
    Vector3 extents;
    constexpr Vector3 size() const { return {extents.x * 2, extents.y * 2, extents.z * 2}; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr bool Contains(Vector3 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x &&
               p.y >= center.y - extents.y && p.y <= center.y + extents.y &&
               p.z >= center.z - extents.z && p.z <= center.z + extents.z;
    }
};

// World placement of objects outside canvases: the rect transform's local position (anchored
// position and z), z rotation and scale, composed up the parents. UI objects under a canvas are
// placed by the UI layout instead.
Vector3 TransformPoint(const GameObject& obj, Vector3 localPoint);
Vector3 InverseTransformPoint(const GameObject& obj, Vector3 worldPoint);
Vector3 WorldPosition(const GameObject& obj);
void SetWorldPosition(GameObject& obj, Vector3 worldPosition);
Vector3 LossyScale(const GameObject& obj);
// Sum of the z rotations up the parents, in degrees.
float WorldRotationZ(const GameObject& obj);

}  // namespace engine
