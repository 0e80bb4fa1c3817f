#include "scenes/AllScenes.h"

#include "engine/core/Scene.h"
#include "scenes/BackendTestScene.h"
#include "scenes/GameScene.h"
#include "scenes/MainMenu.h"

namespace scenes {

void RegisterAll() {
    engine::Scenes::Register(kMainMenuScene, &BuildMainMenuScene);
    engine::Scenes::Register(kGameScene, &BuildGameScene);
    // The toolkit's developer screen; only --scene opens it.
    engine::Scenes::Register(kBackendTestScene, &BuildBackendTestScene);
}

}  // namespace scenes
