/*
 * Keeps a mesh's vertices, index triples and local box consistent, and works out the world boxes
 * of renderers. Setting vertices refreshes the box and rechecks the triangles; setting triangles
 * checks them against the vertices already there, so vertices go in first. The renderers take that
 * box, or the sprite's, through the object's transform on each call and keep no copy.
 */
#include "engine/gfx/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void Mesh::Clear() {
    vertices_.clear();
    triangles_.clear();
    colors_.clear();
    bounds_ = {};
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    int n = vertexCount();
    // Only the upper end needs checking, as SetTriangles has already refused negative indices.
    if (std::any_of(triangles_.begin(), triangles_.end(), [n](int i) { return i >= n; })) {
        Log::Warning("mesh '" + name +
                     "': fewer vertices than the triangles use; triangles dropped");
        triangles_.clear();
    }
    RecalculateBounds();
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
    int n = vertexCount();
    if (triangles.size() % 3 != 0 ||
        std::any_of(triangles.begin(), triangles.end(), [n](int i) { return i < 0 || i >= n; })) {
        Log::Error("mesh '" + name + "': triangle indices out of range or not in threes");
        return false;
    }
    triangles_ = std::move(triangles);
    return true;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    // Centre and half size: x from -1 to 3 gives centre 1 and half size 2.
    bounds_ = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

namespace {
// World bounds of a local box under the object's transform.
Bounds WorldBox(const GameObject& obj, const Bounds& local) {
    Vector3 lo = local.min(), hi = local.max();
    Vector3 first = TransformPoint(obj, lo);
    Vector3 wlo = first, whi = first;
    // Each bit of i picks low or high on one axis: i = 5 (binary 101) takes hi.x, lo.y, hi.z.
    // Under rotation any corner may become the extreme one, so two corners are not enough.
    for (int i = 0; i < 8; ++i) {
        Vector3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        Vector3 w = TransformPoint(obj, c);
        wlo = {std::min(wlo.x, w.x), std::min(wlo.y, w.y), std::min(wlo.z, w.z)};
        whi = {std::max(whi.x, w.x), std::max(whi.y, w.y), std::max(whi.z, w.z)};
    }
    return {(wlo + whi) * 0.5f, (whi - wlo) * 0.5f};
}
}  // namespace

Bounds MeshRenderer::bounds() const {
    auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh || !gameObject()) return {};
    return WorldBox(*gameObject(), filter->mesh->bounds());
}

Bounds SpriteRenderer::bounds() const {
    if (!sprite || !gameObject()) return {};
    Bounds local = sprite->bounds();
    // A flip mirrors about the pivot, the local origin, so the centre changes sign and the half
    // size stays.
    if (flipX) local.center.x = -local.center.x;
    if (flipY) local.center.y = -local.center.y;
    return WorldBox(*gameObject(), local);
}

}  // namespace engine
