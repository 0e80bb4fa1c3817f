/*
 * Computes a grid from the child count, the rect and the constraint, then places the active
 * children in it. The steps build on each other: the cells allowed per axis, the cells really
 * occupied, the aligned origin of that block, and finally a cell for each child.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectLayout.h"

namespace engine {

void GridLayoutGroup::SetLayout() {
    GameObject* self = gameObject();
    if (!self) return;
    std::vector<GameObject*> kids;
    for (auto* ch : self->children())
        if (ch->alive() && ch->activeSelf()) kids.push_back(ch);
    const int count = static_cast<int>(kids.size());
    // Returning early also protects the clamps below, whose upper bound must not be less than 1.
    if (count == 0) {
        columns_ = rows_ = 0;
        return;
    }
    const Rect r = RectLayout::LocalRect(*self);
    // A count of zero or less becomes 1, which keeps the divisions below valid.
    const int n = std::max(1, constraintCount);

    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = n;
        // Division rounded up: 7 children in 3 columns need 2 full rows and 1 partial, so 3.
        if (count > cellsX) cellsY = count / cellsX + (count % cellsX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = n;
        if (count > cellsY) cellsX = count / cellsY + (count % cellsY > 0 ? 1 : 0);
    } else {
        auto fit = [](float space, int pad, float cell, float gap) {
            // Cells that take no space would divide by zero or less, so the number is left
            // unlimited and clamped to the child count later.
            if (cell + gap <= 0) return INT_MAX;
            // One gap is added because n cells have n - 1 gaps: a width of 320 with cells of 100
            // and gaps of 10 gives 330 / 110 = 3. The 0.001 keeps rounding from losing an exact
            // fit.
            return std::max(
                1, static_cast<int>(std::floor((space - pad + gap + 0.001f) / (cell + gap))));
        };
        cellsX = fit(r.width, padding.horizontal(), cellSize.x, spacing.x);
        cellsY = fit(r.height, padding.vertical(), cellSize.y, spacing.y);
    }

    // The corner's value splits into two flags: LowerRight is 3, giving 1 for right and 1 for
    // lower.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int perMain, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMain = cellsX;
        actualX = std::clamp(cellsX, 1, count);
        actualY =
            std::clamp(cellsY, 1, static_cast<int>(std::ceil(count / static_cast<float>(perMain))));
    } else {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, count);
        actualX =
            std::clamp(cellsX, 1, static_cast<int>(std::ceil(count / static_cast<float>(perMain))));
    }
    columns_ = actualX;
    rows_ = actualY;

    const float needX = actualX * cellSize.x + (actualX - 1) * spacing.x;
    const float needY = actualY * cellSize.y + (actualY - 1) * spacing.y;
    // Remainder and quotient by 3 select 0, half or all of the free space. With 80 units left over
    // horizontally, remainder 1 shifts the block by 40.
    const int align = static_cast<int>(childAlignment);
    const float startX =
        padding.left + (r.width - needX - padding.horizontal()) * (align % 3) * 0.5f;
    const float startY = padding.top + (r.height - needY - padding.vertical()) * (align / 3) * 0.5f;

    for (int i = 0; i < count; ++i) {
        int px, py;
        if (startAxis == Axis::Horizontal) {
            px = i % perMain;
            py = i / perMain;
        } else {
            px = i / perMain;
            py = i % perMain;
        }
        // Mirrors the index inside the occupied block: in 3 columns, index 0 becomes 2. The block
        // itself stays where the alignment put it.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        RectTransform& rt = kids[i]->rect();
        // Insets run from the left and top edges, so a higher row index lies further down.
        RectLayout::SetInsetAndSizeFromParentEdge(
            rt, RectLayout::Edge::Left, startX + (cellSize.x + spacing.x) * px, cellSize.x);
        RectLayout::SetInsetAndSizeFromParentEdge(
            rt, RectLayout::Edge::Top, startY + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

}  // namespace engine
