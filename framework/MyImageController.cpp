/*
 * Publishes the instance before LoadSplash runs, because the loader fetches it through Instance()
 * and gives up without it.
 */
#include "framework/MyImageController.h"

#include "engine/core/World.h"
#include "framework/MyImageLoader.h"

void MyImageController::Awake() {
    m_Instance = engine::Ref<MyImageController>(this);
    engine::DontDestroyOnLoad(gameObject());
    if (auto* loader = GetComponent<MyImageLoader>()) loader->LoadSplash();
}
