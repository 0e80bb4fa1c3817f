#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/RectLayout.h"

namespace engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The root of a UI tree. A root canvas covers the screen; canvases draw in rising sorting
// order. A canvas below another draws as part of it unless it overrides the sorting, in
// which case it draws with its own sorting order (as a root canvas would). All modes lay out
// in screen space; the camera is kept for the callers that convert points through it.
class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    float referencePixelsPerUnit = 100;

    bool isRootCanvas() const;
    // This canvas when it is a root, else the root canvas above it.
    Canvas* rootCanvas() const;
    // Screen pixels per canvas unit: the root's scaler decides; without one, SetScaleFactor's.
    float scaleFactor() const;
    void SetScaleFactor(float f) { baseScaleFactor_ = f > 0 ? f : 1.0f; }
    // The sorting order the canvas draws with (its own or that of the canvas it draws in).
    int renderSortingOrder() const;
    // The canvas's rectangle in screen pixels.
    Rect pixelRect() const;
    // Placement of a root canvas over the screen.
    RectPlacement RootPlacement() const;

private:
    float baseScaleFactor_ = 1;
};

// Sets the scale factor of the root canvas on its object.
class CanvasScaler : public Component {
public:
    enum class ScaleMode {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2
    };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    enum class Unit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    // ConstantPixelSize.
    float scaleFactor = 1;
    // ScaleWithScreenSize: the factor follows width (match 0) or height (match 1), or a
    // log-average between them.
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    // ConstantPhysicalSize: screen dpi (fallback when the screen reports 0) over the unit's.
    Unit physicalUnit = Unit::Points;
    float fallbackScreenDPI = 96;
    float referencePixelsPerUnit = 100;

    // The factor for the current screen.
    float ComputeScaleFactor() const;
};

// Alpha and input rules for a subtree. Groups multiply their alpha down the tree; any group
// that is not interactable (or does not block raycasts) switches that off below it. A group
// that ignores its parents starts afresh.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Effects of the enabled groups on an object and its parents.
    static float EffectiveAlpha(const GameObject& obj);
    static bool AllowsInteraction(const GameObject& obj);
    static bool BlocksRaycasts(const GameObject& obj);
};

// Lets pointer hits reach the graphics of the canvas on its object. A canvas with one takes
// hits only while it is enabled; a canvas without one takes them always.
class GraphicRaycaster : public Component {};

// Clips the graphics below it (drawing and pointer hits) to its rectangle.
class RectMask2D : public Component {};

}  // namespace engine
