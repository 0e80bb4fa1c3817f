#pragma once

#include "engine/core/Prefab.h"

namespace engine {
class GameObject;
}
class CrossPromoPane;

namespace scenes {

// The main menu's cross-promotion strip and its tile.
struct CrossPromoTemplates {
    static constexpr float kTileWidth = 300;
    static constexpr float kSpacing = 24;

    // One tile: the GIF over its shadow, the caption below, a spinner until the first frame;
    // the whole tile is the store button.
    static engine::Prefab Tile(float width = kTileWidth);
    // Fills `host` (the strip's place, sized by its parent) with a horizontal scroll view of
    // tiles and the strip's component, whose attribution events go to the analytics manager.
    // `logoPanel` is the rectangle that takes the corner when the strip hides (none: nothing
    // moves). Tiles are `tileWidth` wide and as high as their GIF's aspect asks, plus the
    // caption.
    static CrossPromoPane* AttachStrip(engine::GameObject& host, engine::GameObject* logoPanel,
                                       float tileWidth = kTileWidth);
};

}  // namespace scenes
