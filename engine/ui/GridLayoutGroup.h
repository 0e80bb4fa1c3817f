#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

namespace engine {

// Places its active children in a grid of equal cells inside its rect (padding inside the
// edges, spacing between cells). Children get anchors at the top-left corner and the cell
// size; it runs when enabled, each LateUpdate and on UiTree::RebuildLayouts.
class GridLayoutGroup : public Component {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    RectOffset padding;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    // Places the children now.
    void SetLayout();
    // Columns and rows the current children take.
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    void OnEnable() override { SetLayout(); }
    void LateUpdate() override { SetLayout(); }

private:
    int columns_ = 0, rows_ = 0;
};

}  // namespace engine
