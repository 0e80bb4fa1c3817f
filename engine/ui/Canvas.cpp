/*
 * Works out how a canvas maps to the screen and what canvas groups do to the objects below them.
 * Scale comes from the outermost canvas of a hierarchy, through its CanvasScaler when that is
 * enabled, and RootPlacement uses it to size the root in canvas units. The group queries walk from
 * an object up through its parents and combine the enabled groups they meet, until one ignores its
 * parents.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/io/Device.h"

namespace engine {

bool Canvas::isRootCanvas() const {
    if (!gameObject()) return true;
    for (const GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    if (!gameObject()) return root;
    // Each canvas found higher up replaces the one before, so the outermost wins.
    for (const GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) root = c;
    return root;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root->gameObject())
        if (auto* scaler = root->gameObject()->GetComponent<CanvasScaler>();
            scaler && scaler->enabled())
            return scaler->ComputeScaleFactor();
    return root->baseScaleFactor_;
}

int Canvas::renderSortingOrder() const {
    if (isRootCanvas() || overrideSorting || !gameObject()) return sortingOrder;
    // Takes the order of the nearest canvas above, which may in turn take its own from further up;
    // the recursion ends at a root or at a canvas that overrides sorting.
    for (const GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) return c->renderSortingOrder();
    return sortingOrder;
}

Rect Canvas::pixelRect() const {
    if (!gameObject()) return {};
    return RectLayout::ScreenRect(*gameObject());
}

RectPlacement Canvas::RootPlacement() const {
    RectPlacement screen = RectLayout::ScreenPlacement();
    float f = scaleFactor();
    RectPlacement p;
    // Dividing by the factor gives the size in canvas units: a 1920 x 1080 screen at factor 2 is
    // 960 x 540, starting at (-480, -270), with its origin at pixel (960, 540).
    float w = screen.localRect.width / f, h = screen.localRect.height / f;
    p.localRect = {-w / 2, -h / 2, w, h};
    p.origin = {screen.localRect.width / 2, screen.localRect.height / 2};
    p.scale = {f, f};
    p.screenRect = screen.localRect;
    return p;
}

float CanvasScaler::ComputeScaleFactor() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float f = 1;
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            f = scaleFactor;
            break;
        case ScaleMode::ScaleWithScreenSize: {
            if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) break;
            float rw = w / referenceResolution.x, rh = h / referenceResolution.y;
            switch (screenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    float m = Clamp01(matchWidthOrHeight);
                    // Blends in logarithms, so doubling and halving cancel: ratios 2 and 0.5 at m
                    // 0.5 give 1, where a plain average gives 1.25.
                    f = std::exp2(std::log2(rw) * (1 - m) + std::log2(rh) * m);
                    break;
                }
                case ScreenMatchMode::Expand:
                    // The smaller ratio leaves the canvas at least as large as the reference both
                    // ways; Shrink's larger ratio leaves it at most that large.
                    f = std::min(rw, rh);
                    break;
                case ScreenMatchMode::Shrink:
                    f = std::max(rw, rh);
                    break;
            }
            break;
        }
        case ScaleMode::ConstantPhysicalSize: {
            float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallbackScreenDPI;
            // Holds the number of units in an inch, so 144 dpi in points gives 2 pixels per unit.
            float target = 72;
            switch (physicalUnit) {
                case Unit::Centimeters:
                    target = 2.54f;
                    break;
                case Unit::Millimeters:
                    target = 25.4f;
                    break;
                case Unit::Inches:
                    target = 1;
                    break;
                case Unit::Points:
                    target = 72;
                    break;
                case Unit::Picas:
                    target = 6;
                    break;
            }
            f = dpi / target;
            break;
        }
    }
    // RootPlacement divides by this, so zero, negative and non-finite results become 1.
    return std::isfinite(f) && f > 0 ? f : 1.0f;
}

float CanvasGroup::EffectiveAlpha(const GameObject& obj) {
    float a = 1;
    for (const GameObject* o = &obj; o; o = o->parent()) {
        bool stop = false;
        for (auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            a *= Clamp01(g->alpha);
            // Other groups on the same object still count, as the walk stops only after all of
            // them are read. Two groups at 0.5 give 0.25.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent()) {
        bool stop = false;
        for (auto* g : o->GetComponents<CanvasGroup>()) {
            // A disabled group neither forbids interaction nor stops the walk.
            if (!g->enabled()) continue;
            if (!g->interactable) return false;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return true;
}

bool CanvasGroup::BlocksRaycasts(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent()) {
        bool stop = false;
        for (auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!g->blocksRaycasts) return false;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return true;
}

}  // namespace engine
