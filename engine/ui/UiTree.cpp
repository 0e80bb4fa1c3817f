/*
 * Flattens the object trees of the current world into one back-to-front list of graphics and
 * answers pointer queries from it. DrawList walks the roots depth first, carrying placement, group
 * alpha, ray blocking and clip down to the children, and files the graphics in batches, one per
 * root or overriding canvas; sorting the batches gives the final order. RaycastAll builds that
 * list afresh and reads it backwards. RebuildLayouts stands apart: neither of the other two calls
 * it.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

namespace {

// One canvas's share of the draw list. Only whole batches are sorted, so the items inside keep the
// order of the walk.
struct Batch {
    Canvas* canvas;
    int sortingOrder;
    std::vector<UiDrawItem> items;
};

struct Walk {
    std::vector<Batch> batches;

    // batch is an index into batches, -1 until a canvas is met; an index stays good when push_back
    // moves the vector. The inherited state comes by value, so what one child changes does not
    // reach its siblings.
    void Visit(GameObject* obj, int batch, const RectPlacement* parent, float alpha, bool blocks,
               bool hasClip, Rect clip) {
        if (!obj->alive() || !obj->activeInHierarchy()) return;
        RectPlacement place;
        Canvas* canvas = obj->GetComponent<Canvas>();
        // Only the outermost canvas places itself; a nested one is laid out in its parent like
        // other objects.
        if (canvas && batch < 0) {
            place = canvas->RootPlacement();
        } else {
            place =
                RectLayout::ComputeChild(*obj, parent ? *parent : RectLayout::ScreenPlacement());
        }
        if (canvas) {
            // Returning here drops the whole subtree, nested canvases included.
            if (!canvas->enabled()) return;
            if (auto* raycaster = obj->GetComponent<GraphicRaycaster>();
                raycaster && !raycaster->enabled())
                blocks = false;
            // A nested canvas without overrideSorting stays in the batch of the canvas above it
            // and so shares its sorting order.
            if (batch < 0 || canvas->overrideSorting) {
                batches.push_back({canvas, canvas->sortingOrder, {}});
                batch = static_cast<int>(batches.size()) - 1;
            }
        }
        for (auto* g : obj->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            // Alpha restarts at 1 before the group's own is applied: a group of 0.5 under a parent
            // of 0.5 gives 0.5 here, and 0.25 otherwise.
            if (g->ignoreParentGroups) {
                alpha = 1;
                blocks = true;
            }
            alpha *= Clamp01(g->alpha);
            blocks = blocks && g->blocksRaycasts;
        }
        if (auto* m = obj->GetComponent<RectMask2D>(); m && m->enabled()) {
            // Nested masks intersect, with a size never below zero: a clip from x 0 to 100 and a
            // mask from 80 to 150 leave 80 to 100, while a mask from 120 leaves a width of 0.
            Rect r = place.screenRect;
            if (hasClip) {
                float x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
                float x1 = std::min(r.xMax(), clip.xMax()), y1 = std::min(r.yMax(), clip.yMax());
                r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            }
            clip = r;
            hasClip = true;
        }
        if (batch >= 0) {
            for (auto* g : obj->GetComponents<Graphic>()) {
                if (!g->enabled() || g->canvasRenderer().cull) continue;
                UiDrawItem item;
                item.graphic = g;
                item.canvas = batches[batch].canvas;
                item.sortingOrder = batches[batch].sortingOrder;
                item.placement = place;
                item.screenRect = place.screenRect;
                item.groupAlpha = alpha;
                item.blocksRaycasts = blocks;
                item.hasClip = hasClip;
                item.clip = clip;
                Color rc = g->canvasRenderer().GetColor();
                item.color = {g->color.r * rc.r, g->color.g * rc.g, g->color.b * rc.b,
                              g->color.a * rc.a * alpha};
                batches[batch].items.push_back(item);
                break;  // one graphic an object
            }
        }
        for (auto* ch : std::vector<GameObject*>(obj->children()))
            Visit(ch, batch, &place, alpha, blocks, hasClip, clip);
    }
};

std::vector<GameObject*> Roots() {
    std::vector<GameObject*> roots;
    World* w = World::Current();
    if (!w) return roots;
    if (Scene* s = w->activeScene()) roots = s->GetRootGameObjects();
    for (auto* r : w->persistentScene()->GetRootGameObjects()) roots.push_back(r);
    return roots;
}

// Counts the object itself, so a root has depth 1 and null has 0.
int Depth(const GameObject* o) {
    int d = 0;
    for (; o; o = o->parent()) ++d;
    return d;
}

}  // namespace

std::vector<UiDrawItem> UiTree::DrawList() {
    Walk walk;
    for (auto* root : Roots()) walk.Visit(root, -1, nullptr, 1, true, false, {});
    std::stable_sort(walk.batches.begin(), walk.batches.end(), [](const Batch& a, const Batch& b) {
        return a.sortingOrder < b.sortingOrder;
    });
    std::vector<UiDrawItem> out;
    for (auto& b : walk.batches) out.insert(out.end(), b.items.begin(), b.items.end());
    return out;
}

std::vector<RaycastResult> UiTree::RaycastAll(Vector2 p) {
    auto list = DrawList();
    std::vector<RaycastResult> hits;
    for (size_t i = list.size(); i-- > 0;) {
        const UiDrawItem& it = list[i];
        if (!it.graphic->raycastTarget || !it.blocksRaycasts) continue;
        if (it.hasClip && !it.clip.Contains(p)) continue;
        if (!it.screenRect.Contains(p) || !it.graphic->Raycast(p)) continue;
        RaycastResult r;
        r.gameObject = it.graphic->gameObject();
        r.graphic = it.graphic;
        r.screenPosition = p;
        r.sortingOrder = it.sortingOrder;
        // The index in the whole draw list, so a higher depth is nearer the front across canvases
        // too.
        r.depth = static_cast<int>(i);
        hits.push_back(r);
    }
    return hits;
}

void UiTree::RebuildLayouts() {
    // Outer grids first: an inner grid's size may come from the outer one.
    auto grids = FindObjectsOfType<GridLayoutGroup>();
    std::stable_sort(grids.begin(), grids.end(), [](GridLayoutGroup* a, GridLayoutGroup* b) {
        return Depth(a->gameObject()) < Depth(b->gameObject());
    });
    for (auto* g : grids)
        if (g->isActiveAndEnabled()) g->SetLayout();
    for (auto* s : FindObjectsOfType<ScrollRect>())
        if (s->isActiveAndEnabled()) s->UpdatePlacement();
}

}  // namespace engine
