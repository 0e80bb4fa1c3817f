#pragma once

#include "engine/core/Scene.h"

namespace scenes {

inline constexpr const char* kGameScene = "Game";

// The play scene ("Game") of the selected title (GameConfigs::indexGame, selectedRomName):
//   "Main Camera"     tagged "MainCamera", one world unit a screen pixel, centred
//   (managers)        BuildSessionManagers, and the tutorial overlay when none is alive
//   "GameScreen"      the screen: a camera canvas scaled with the screen size (1136 x 640)
//                     holding "Screen", the RawImage showing the core's texture, with its
//                     GraphicFilter (the four screen shaders)
//   "Corvane"         the session host (CorvaneManager) on that image
//   "TouchControls"   ControlLayoutManager and TouchControlManager (switched on by the scene)
//   "ControlsCanvas"  the on-screen d-pad and buttons
//   "Canvas"          named and tagged: PlayGameScene with its dialog opener and dim overlay,
//                     the pause button "ButtonPause", the rewind widget "Rewind" and the
//                     frame-rate area "FPS"
//   "RewindRing"      the rewind widget's cooldown ring (a mesh placed over its button)
void BuildGameScene(engine::Scene& scene);

}  // namespace scenes
