#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/GridLayoutGroup.h"

namespace CoreGame {

// Sizes the cells of the grid on its object so that ColumnCount columns and RowCount rows fill
// its rectangle, padding and spacing included.
class FlexibleGridLayout : public engine::Component {
public:
    engine::Ref<engine::GridLayoutGroup> gridLayoutGroup;
    int ColumnCount = 1;
    int RowCount = 1;

    void UpdateCellSize();

    void Awake() override;
    void OnEnable() override { UpdateCellSize(); }
    void Start() override { UpdateCellSize(); }
};

}  // namespace CoreGame
