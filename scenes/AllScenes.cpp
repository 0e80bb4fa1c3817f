/*
 * Pairs scene names with the functions that build them. The functions are passed by address, so
 * nothing is built here.
 */
#include "scenes/AllScenes.h"

#include "engine/core/Scene.h"
#include "scenes/AgeGateTemplates.h"
#include "scenes/BackendTestScene.h"
#include "scenes/GameScene.h"
#include "scenes/MainMenu.h"
#include "scenes/RewardsTemplates.h"
#include "scenes/StartupScenes.h"

namespace scenes {

// Loading a scene by name relies on its pair, so a new scene needs an entry here.
void RegisterAll() {
    engine::Scenes::Register(kMainMenuScene, &BuildMainMenuScene);
    engine::Scenes::Register(kGameScene, &BuildGameScene);
    engine::Scenes::Register(kAgeGateScene, &BuildAgeGateScene);
    engine::Scenes::Register(kLogoScene, &BuildLogoScene);
    engine::Scenes::Register(kSplashScene, &BuildSplashScene);
    engine::Scenes::Register(kChooseGameScene, &BuildChooseGameScene);
    // The toolkit's developer screen; only --scene opens it.
    engine::Scenes::Register(kBackendTestScene, &BuildBackendTestScene);
    // Takes no name here: RewardsTemplates decides itself what it registers.
    RewardsTemplates::Register();
}

}  // namespace scenes
