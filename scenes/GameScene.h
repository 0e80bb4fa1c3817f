#pragma once

#include "engine/core/Scene.h"

namespace engine {
class Camera;
}
class ControlLayoutManager;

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

// The scene's camera and touch controls on their own, for tests that draw them alone.
// "Main Camera": tagged "MainCamera", one world unit a screen pixel, the screen's centre at the
// origin (refitted when the screen size changes).
engine::Camera* BuildGameCamera();
// "TouchControls" (the layout, and the touch-control manager switched off until the play scene
// enables it) and "ControlsCanvas" with the d-pad, the ten buttons and their visuals' sizes;
// returns the layout.
ControlLayoutManager* BuildTouchControls();

}  // namespace scenes
