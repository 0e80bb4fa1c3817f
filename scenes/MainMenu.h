#pragma once

#include "engine/core/Scene.h"
#include "scenes/AppManagers.h"

namespace scenes {

inline constexpr const char* kMainMenuScene = "MainMenu";

// The chosen title's main menu ("MainMenu"): the managers (BuildAppManagers) and a screen root
// named and tagged "Canvas" carrying MainMenuScene and its music. Under it: the title's looping
// background clip; the left panel with the logo and its intro, the start region's "ButtonStart"
// (the controller's default button) and the empty "CrossPromo" where the cross-promotion strip
// goes; the right panel with the settings, controls, news (with its "AlertNews" badge) and
// newsletter regions; and "ButtonBack", shown on the menu's first frame.
void BuildMainMenuScene(engine::Scene& scene);

}  // namespace scenes
