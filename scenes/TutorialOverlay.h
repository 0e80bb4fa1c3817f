#pragma once

#include "engine/core/Prefab.h"

namespace scenes {

// The first-run tutorial overlay (TutorialFlow), a scene root kept across scene loads: an
// overlay canvas at kOverlaySortingOrder (above the screens and their dialogs, below the
// highlighted object's order 5) with the inactive children "Background" (the dim),
// "ButtonOverlay" (a transparent full-screen button above it) and "Text" (the step's label).
engine::Prefab TutorialOverlayTemplate();
inline constexpr int kOverlaySortingOrder = 4;

// The highlight placed on the chosen object: a pulsing frame a little larger than the object
// ("HighlightParticle"), which never takes pointer hits.
engine::Prefab HighlightParticleTemplate();

}  // namespace scenes
