#include "framework/FlexibleGridLayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectLayout.h"

namespace CoreGame {

void FlexibleGridLayout::Awake() {
    if (!gridLayoutGroup)
        gridLayoutGroup =
            engine::Ref<engine::GridLayoutGroup>(GetComponent<engine::GridLayoutGroup>());
}

void FlexibleGridLayout::UpdateCellSize() {
    engine::GridLayoutGroup* grid = gridLayoutGroup.get();
    // A count below one would divide by zero or flip the cells; keep the template's size.
    if (!grid || !gameObject() || ColumnCount < 1 || RowCount < 1) return;
    const engine::Rect r = engine::RectLayout::LocalRect(*gameObject());
    const float columns = static_cast<float>(ColumnCount), rows = static_cast<float>(RowCount);
    grid->cellSize = {
        (r.width - grid->padding.horizontal() - grid->spacing.x * (columns - 1)) / columns,
        (r.height - grid->padding.vertical() - grid->spacing.y * (rows - 1)) / rows};
}

}  // namespace CoreGame
