#pragma once

#include "engine/core/Scene.h"
#include "scenes/AppManagers.h"

namespace scenes {

inline constexpr const char* kMainMenuScene = "MainMenu";

// The minimal main menu ("MainMenu"): the managers (BuildAppManagers) and a screen root named
// and tagged "Canvas" carrying MainMenuScene, its start region (RegionStart, which opens the
// start dialog SaveLoadTemplates::StartDialog()) and the start button "ButtonStart".
void BuildMainMenuScene(engine::Scene& scene);

}  // namespace scenes
