#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"

class MainMenuScene;

// The main menu's start region: the one way into play.
class RegionStart : public engine::Component {
public:
    engine::Ref<MainMenuScene> mainMenu;
    // The start dialog (DialogStartGame) that the start button opens.
    engine::Prefab dialogStartGameTemplate;

    // The start button. While an offline save waits (AccountManager::HasLocalSaveForReconnect)
    // it asks whether to resume or discard it, and either answer starts play at once; otherwise
    // it opens the start dialog. Ignored while the menu's buttons are locked.
    void OnStartButtonClicked();
    // The two answers: play from the offline slot, or delete it and start a new game.
    void ResumeOfflineSave(const std::string& data);
    void DiscardOfflineSave(const std::string& data);

    // Queues to the main thread: stop the menu music, remove the ad banner and change to the
    // "Game" scene. The play session reads the save path, cheat flag and play mode its caller
    // left. `data` is not used.
    void StartCorvane(const std::string& data);
};
