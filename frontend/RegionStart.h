#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class MainMenuScene;

// The main menu's start region: the one way into play.
class RegionStart : public engine::Component {
public:
    engine::Ref<MainMenuScene> mainMenu;

    // Queues to the main thread: stop the menu music, remove the ad banner and change to the
    // "Game" scene. The play session reads the save path, cheat flag and play mode its caller
    // left. `data` is not used.
    void StartCorvane(const std::string& data);
};
