#pragma once

#include "engine/core/Scene.h"

namespace scenes {

inline constexpr const char* kMainMenuScene = "MainMenu";

// The app's persistent managers, each built only while no live one exists, all on scene roots
// that survive later scene loads:
//   - "Managers" (BuildFrameworkManagers): scene switcher and curtain, audio, GameManager with
//     the common dialog templates, controller navigation, EventSystemV2 with the UI input
//     module;
//   - "AppManagers": DelegateHandler, EventManager, NetworkManager, AnalyticsManager,
//     FirebaseManager, AdsManager, CorvaneSDK (only when the settings file names a backend host of
//     its own), AccountManager, ServicesManager, PlayControllerEvents, GameInputController,
//     MultiplayerManager and WebviewManager;
//   - "Notifications": NotificationManager on a canvas of its own with the support-reply toast;
//   - "ControllerSprites": the controller sprite holder.
// None of the outside services starts here: that waits for the player's consent.
void BuildAppManagers();

// The minimal main menu ("MainMenu"): the managers (BuildAppManagers) and a screen root named
// and tagged "Canvas" carrying MainMenuScene, its start region (RegionStart, which opens the
// start dialog SaveLoadTemplates::StartDialog()) and the start button "ButtonStart".
void BuildMainMenuScene(engine::Scene& scene);

}  // namespace scenes
