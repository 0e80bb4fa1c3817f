#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    // Root objects in their order, the destroyed ones left out.
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }
    // The world's scene of hidden objects (World::CreateHiddenObject).
    bool hidden() const { return hidden_; }

private:
    friend class World;
    friend class GameObject;
    std::string name_;
    bool loaded_ = false;
    bool hidden_ = false;
    std::vector<GameObject*> roots_;
};

// Fills a new scene with its root objects (GameObject::Create while the builder runs).
using SceneBuilder = std::function<void(Scene&)>;

// Scene builders by name, for the whole process.
class Scenes {
public:
    static void Register(const std::string& name, SceneBuilder builder);
    static bool Has(const std::string& name);
    static const SceneBuilder* Get(const std::string& name);
    static std::vector<std::string> Names();
};

// Progress of an asynchronous scene load. Progress rises to 0.9 and stays there while
// allowSceneActivation is false; once allowed, the scene activates and isDone turns true.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return scene_; }

private:
    friend class World;
    std::string scene_;
    float progress_ = 0;
    bool done_ = false;
    int framesLoading_ = 0;
};

enum class LoadSceneMode { Single = 0, Additive = 1 };

}  // namespace engine
