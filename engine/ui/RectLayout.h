#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

// Where a UI object sits: its rect in its own units around its pivot, and the map from its
// units to screen pixels (lower-left origin). Rotation is not part of the layout.
struct RectPlacement {
    Rect localRect;       // own units; (0, 0) is the pivot
    Vector2 origin;       // screen position of the pivot
    Vector2 scale{1, 1};  // screen pixels per own unit
    Rect screenRect;      // localRect on the screen

    Vector2 ToScreen(Vector2 local) const {
        return {origin.x + local.x * scale.x, origin.y + local.y * scale.y};
    }
    // False when the object is squashed to nothing on an axis.
    bool ToLocal(Vector2 screen, Vector2& local) const;
};

// The rect layout: an object's rectangle follows from its rect transform (anchors, pivot,
// anchored position, size delta, local scale) and its parent's rectangle. A root canvas
// covers the screen (engine::Screen) in units of its scale factor; an object outside every
// canvas is laid out in the screen's pixels.
class RectLayout {
public:
    static RectPlacement Compute(const GameObject& obj);
    // With the parent's placement already known.
    static RectPlacement ComputeChild(const GameObject& obj, const RectPlacement& parent);
    // The whole screen in pixels.
    static RectPlacement ScreenPlacement();

    static Rect ScreenRect(const GameObject& obj) { return Compute(obj).screenRect; }
    // Where the pivot is on the screen: for a screen-space canvas, the element's position.
    static Vector2 PivotScreenPosition(const GameObject& obj) { return Compute(obj).origin; }
    // The rect in the object's own units (the engine's `rect`): x, y from the pivot.
    static Rect LocalRect(const GameObject& obj) { return Compute(obj).localRect; }
    static bool RectangleContainsScreenPoint(const GameObject& obj, Vector2 screen);
    static bool ScreenPointToLocalPointInRectangle(const GameObject& obj, Vector2 screen,
                                                   Vector2& local);

    // Edge offsets from the anchors, as an editor shows them.
    static Vector2 GetOffsetMin(const RectTransform& rt);
    static Vector2 GetOffsetMax(const RectTransform& rt);
    static void SetOffsetMin(RectTransform& rt, Vector2 v);
    static void SetOffsetMax(RectTransform& rt, Vector2 v);
    enum class Edge { Left, Right, Top, Bottom };
    // Anchors on that parent edge, `inset` from it, `size` long along the edge's axis.
    static void SetInsetAndSizeFromParentEdge(RectTransform& rt, Edge edge, float inset,
                                              float size);
};

}  // namespace engine
