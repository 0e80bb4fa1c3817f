#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Transform.h"

namespace engine {

// Triangles over a vertex list, in the local space of the object that shows it.
class Mesh {
public:
    static std::shared_ptr<Mesh> Create() { return std::make_shared<Mesh>(); }

    std::string name;
    void Clear();

    const std::vector<Vector3>& vertices() const { return vertices_; }
    // Triangles that would point past the new vertices are dropped (logged).
    void SetVertices(std::vector<Vector3> vertices);
    const std::vector<int>& triangles() const { return triangles_; }
    // Index triples into the vertices; refused (false, mesh unchanged) when the count is not a
    // multiple of three or an index is out of range.
    bool SetTriangles(std::vector<int> triangles);
    // Optional per-vertex colours; ignored unless one per vertex.
    const std::vector<Color>& colors() const { return colors_; }
    void SetColors(std::vector<Color> colors) { colors_ = std::move(colors); }

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }
    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();

private:
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    std::vector<Color> colors_;
    Bounds bounds_;
};

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;
};

// Draws the mesh of the MeshFilter on the same object in world space.
class MeshRenderer : public Renderer {
public:
    Color color = Color::white();
    Bounds bounds() const override;
};

}  // namespace engine
