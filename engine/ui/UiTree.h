#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectLayout.h"

namespace engine {

class Canvas;
class Graphic;

// One graphic as the canvases draw it.
struct UiDrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the canvas it draws with (a root or an overriding one)
    int sortingOrder = 0;
    RectPlacement placement;  // the graphic's rect and its map to the screen
    Rect screenRect;
    float groupAlpha = 1;  // product of the canvas groups above
    bool blocksRaycasts = true;
    bool hasClip = false;  // clipped by a RectMask2D above
    Rect clip;
    // graphic colour x renderer colour, alpha also x group alpha.
    Color color;
};

// The UI of the current world's scenes as a whole: draw order, pointer hits and the layouts
// that place children (grids, scroll views).
class UiTree {
public:
    // Every active, enabled graphic under an enabled canvas, back to front: canvases in rising
    // sorting order (ties in hierarchy order, the active scene before the persistent one),
    // within a canvas parents before children and children in sibling order.
    static std::vector<UiDrawItem> DrawList();
    // Graphics under the point that take pointer hits, topmost first.
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
    // Runs the grid layouts and scroll views now (they also run in their LateUpdate).
    static void RebuildLayouts();
};

}  // namespace engine
