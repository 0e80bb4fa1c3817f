#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "framework/CorvaneMonoSingleton.h"
#include "framework/SceneFader.h"

class BaseGameScene;

// The persistent scene switcher and the registry of the current scene, on which every dialog
// opens. One frame after each scene load, the BaseGameScene of the first root object tagged
// "Canvas" becomes current, is told it has loaded and becomes the foreground.
class SceneController : public CorvaneMonoSingleton<SceneController> {
public:
    static constexpr float kChangeDuration = 0.5f;

    engine::Ref<SceneFader> _sceneFader;

    // None while a newly loaded scene has not registered (the previous one is then gone).
    BaseGameScene* CurrentGameScene() const;
    // A change of 0.5 s to black; ignored while a change runs.
    void ChangeScene(const std::string& sceneName);

    void OnLevelFinishedLoading(engine::Scene* scene, engine::LoadSceneMode mode);
    engine::Routine OnNewSceneLoaded(int level);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<BaseGameScene> currentGameScene;
    engine::Event<engine::Scene*, engine::LoadSceneMode>::Id sceneLoadedListener_ = 0;
    engine::World* listenedWorld_ = nullptr;
};
