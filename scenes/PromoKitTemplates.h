#pragma once

#include "engine/core/Prefab.h"

namespace scenes {

// Templates of the promotion kit's two views, as an app that starts the kit places them on its
// canvas (laid out for a 1280 x 720 reference screen). This title never starts the kit, so no
// scene of its own uses them.
struct PromoKitTemplates {
    // VLQPromoUI_LaunchButton: a framed game icon, 132 x 132, anchored at its parent's lower
    // right corner. Children: "Content" (the button: "Shadow", "Frame", "Icon").
    static engine::Prefab LaunchButton();
    // VLQPromoUI_FullScreenPlacement over the whole parent, holding the hidden
    // VLQPromoUI_FullScreenView "FullScreenView": the pager ("Content" with "Page1" to "Page3"),
    // "PreviousAd" and "NextAd" arrows, the dot row "Pips", "PlayButton" and "Close".
    static engine::Prefab FullScreenPlacement();
};

}  // namespace scenes
