#include "scenes/AllScenes.h"

#include "engine/core/Scene.h"

namespace scenes {

void RegisterAll() {}

}  // namespace scenes
