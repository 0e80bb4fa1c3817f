/*
 * Changes scenes behind a fade and keeps track of the screen in front. ChangeScene hands the load
 * to the SceneFader beside it, or loads directly when there is none. While enabled, the controller
 * listens to the world's sceneLoaded event; each event starts OnNewSceneLoaded, which picks the
 * current screen a frame later and tells it that it is loaded and in the foreground.
 */
#include "framework/SceneController.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "framework/BaseGameDialog.h"
#include "framework/BaseGameScene.h"
#include "framework/StringFormat.h"

BaseGameScene* SceneController::CurrentGameScene() const {
    return currentGameScene.get();
}

void SceneController::Awake() {
    CorvaneMonoSingleton<SceneController>::Awake();
    if (!_sceneFader) _sceneFader = engine::Ref<SceneFader>(GetComponent<SceneFader>());
}

void SceneController::ChangeScene(const std::string& sceneName) {
    // Looked up again in case the fader was not there yet during Awake.
    if (!_sceneFader) _sceneFader = engine::Ref<SceneFader>(GetComponent<SceneFader>());
    if (_sceneFader) {
        _sceneFader->FadeLoadScene(sceneName, kChangeDuration, engine::Color::black(), nullptr);
        return;
    }
    engine::Log::Error("SceneController: no SceneFader; loading '" + sceneName +
                       "' without a curtain");
    if (auto* world = engine::World::Current()) world->LoadSceneAsync(sceneName);
}

void SceneController::OnEnable() {
    auto* world = engine::World::Current();
    // A duplicate removes itself at the end of the frame and registers nothing meanwhile.
    if (!world || instance() != this) return;
    listenedWorld_ = world;
    // The listener holds a Ref rather than a bare pointer, so an event arriving after the
    // controller is gone does nothing.
    sceneLoadedListener_ =
        world->sceneLoaded.AddListener([self = engine::Ref<SceneController>(this)](
                                           engine::Scene* scene, engine::LoadSceneMode mode) {
            if (self) self->OnLevelFinishedLoading(scene, mode);
        });
}

void SceneController::OnDisable() {
    // The listener id belongs to the world it was registered with, so it is removed only while
    // that world is still the current one.
    if (listenedWorld_ && listenedWorld_ == engine::World::Current())
        listenedWorld_->sceneLoaded.RemoveListener(sceneLoadedListener_);
    listenedWorld_ = nullptr;
    sceneLoadedListener_ = 0;
}

void SceneController::OnLevelFinishedLoading(engine::Scene*, engine::LoadSceneMode) {
    try {
        StartCoroutine(OnNewSceneLoaded(0));
    } catch (const std::exception& e) {
        CorvaneDebug::LogError(std::string("SceneController: ") + e.what());
    }
}

engine::Routine SceneController::OnNewSceneLoaded(int) {
    co_await engine::NextFrame();
    auto* world = engine::World::Current();
    engine::Scene* scene = world ? world->activeScene() : nullptr;
    if (scene)
        for (auto* root : scene->GetRootGameObjects())
            if (root->CompareTag("Canvas")) {
                root->SetActive(true);
                // Only the first root tagged Canvas counts. If it has no screen component the Ref
                // is empty and the search below takes over.
                currentGameScene = engine::Ref<BaseGameScene>(root->GetComponent<BaseGameScene>());
                break;
            }
    if (!currentGameScene && world) {
        // Any loaded screen; a screen before a dialog.
        BaseGameScene* any = nullptr;
        for (auto* s : world->FindObjectsOfType<BaseGameScene>())
            if (!dynamic_cast<BaseGameDialog*>(s)) {
                any = s;
                break;
            }
        if (!any) any = world->FindObjectOfType<BaseGameScene>();
        currentGameScene = engine::Ref<BaseGameScene>(any);
    }
    engine::Log::Info(StringFormat("curentGameScene loaded {0}", currentGameScene
                                                                     ? currentGameScene->name()
                                                                     : std::string("null")));
    if (auto* current = currentGameScene.get()) {
        current->OnLoaded("");
        // Read again through the Ref, because OnLoaded may have removed or replaced the screen.
        if (currentGameScene) currentGameScene->OnBecomeForeground();
    }
}
