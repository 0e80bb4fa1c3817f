#include "scenes/AllScenes.h"

#include "engine/core/Scene.h"
#include "scenes/GameScene.h"

namespace scenes {

void RegisterAll() {
    engine::Scenes::Register(kGameScene, &BuildGameScene);
}

}  // namespace scenes
