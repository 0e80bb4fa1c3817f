#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"

namespace MyClasses {

class MyPooler;

// Object pools: copies of templates kept for reuse, asked for by template name and kind. The
// copies live under the manager's object, one holder per kind ("UI", "Particle", ...) and, in
// it, "<name>_Free" and "<name>_Occupied" per template. Pools are keyed by the template name
// alone: a second kind under the same name shares the first pool. The manager goes with the
// scene that holds it.
class MyPoolManager : public engine::Component {
public:
    // The name is the kind's holder and the folder of its templates ("Prefabs/UI/<name>").
    enum class EPoolType { UI = 0, Particle = 1, Audio = 2, Character = 3 };
    static std::string ToString(EPoolType type);

    static constexpr const char* kObjectName = "PoolManager";

    MyPoolManager();
    ~MyPoolManager() override;

    // The manager; made on a new object "PoolManager" when there is none.
    static MyPoolManager* Instance();
    static void DestroyInstance();

    // An inactive copy: a free one when one waits (always a new one with isForceCreate); null
    // when the template is missing (it is looked for again at the next request).
    engine::GameObject* Use(const std::string& name, EPoolType type, bool isForceCreate = false);
    // Gives a copy back to its pool; an object of no pool is ignored.
    void Return(engine::GameObject* obj);

    MyPooler* FindPooler(const std::string& name) const;

    void Awake() override;

    std::map<std::string, std::unique_ptr<MyPooler>> mDicPooler;

private:
    static inline engine::Ref<MyPoolManager> mInstance;
    static std::mutex& mSingletonLock();
};

// One template's pool.
class MyPooler {
public:
    using EPoolType = MyPoolManager::EPoolType;

    MyPooler(std::string name, EPoolType type, engine::GameObject* rootFree,
             engine::GameObject* rootOccupied);

    const std::string& Name() const { return mName; }
    EPoolType Type() const { return mType; }
    const std::vector<engine::Ref<engine::GameObject>>& ListFree() const { return mListFree; }
    const std::vector<engine::Ref<engine::GameObject>>& ListOccupied() const {
        return mListOccupied;
    }
    engine::GameObject* RootFree() const { return mRootFree.get(); }
    engine::GameObject* RootOccupied() const { return mRootOccupied.get(); }

    // The first free copy that nobody activated again, else a new one.
    engine::GameObject* Use();
    // A new copy, or null when the template is missing.
    engine::GameObject* Create();
    void Return(engine::GameObject* obj);

private:
    std::string mName;
    EPoolType mType;
    std::optional<engine::Prefab> mTemplate;
    engine::Ref<engine::GameObject> mRootFree;
    engine::Ref<engine::GameObject> mRootOccupied;
    std::vector<engine::Ref<engine::GameObject>> mListFree;
    std::vector<engine::Ref<engine::GameObject>> mListOccupied;
};

// Marks a copy with its pool.
class MyPoolObject : public engine::Component {
public:
    using EPoolType = MyPoolManager::EPoolType;

    const std::string& Name() const { return mName; }
    EPoolType Type() const { return mType; }
    void SetData(const std::string& name, EPoolType type) {
        mName = name;
        mType = type;
    }

private:
    std::string mName;
    EPoolType mType = EPoolType::UI;
};

}  // namespace MyClasses
