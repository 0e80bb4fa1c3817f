/*
 * Hands out inactive copies of templates and takes them back for reuse. A request goes through the
 * manager, which finds or makes the pooler for the name; the pooler moves a waiting copy from its
 * free list to its occupied list or instantiates a new one. The MyPoolObject mark put on a copy at
 * creation carries the pool name, and Return reads it to find the way back. A copy's list and its
 * parent holder change together.
 */
#include "toolkit/MyPoolManager.h"

#include <algorithm>

#include "engine/core/World.h"
#include "framework/CorvaneDebug.h"
#include "framework/MyUtilities.h"

namespace MyClasses {

namespace {
// The direct child of that name, made when missing.
engine::GameObject* Holder(engine::GameObject* parent, const std::string& name) {
    if (!parent) return nullptr;
    if (engine::GameObject* found = MyUtilities::FindChildObject(parent, name)) return found;
    return engine::GameObject::Create(name, parent);
}

// Removes the matching entries; dropping an object that is not listed changes nothing.
void Drop(std::vector<engine::Ref<engine::GameObject>>& list, engine::GameObject* obj) {
    std::erase_if(list, [obj](const engine::Ref<engine::GameObject>& r) { return r.get() == obj; });
}
bool Holds(const std::vector<engine::Ref<engine::GameObject>>& list, engine::GameObject* obj) {
    return std::any_of(list.begin(), list.end(),
                       [obj](const engine::Ref<engine::GameObject>& r) { return r.get() == obj; });
}
}  // namespace

std::string MyPoolManager::ToString(EPoolType type) {
    switch (type) {
        case EPoolType::UI:
            return "UI";
        case EPoolType::Particle:
            return "Particle";
        case EPoolType::Audio:
            return "Audio";
        case EPoolType::Character:
            return "Character";
    }
    // A value outside the enum becomes its number, which then also serves as holder and folder
    // name.
    return std::to_string(static_cast<int>(type));
}

std::mutex& MyPoolManager::mSingletonLock() {
    // A function-local static is built on first use, so the lock exists whatever the order of
    // static initialisation.
    static std::mutex lock;
    return lock;
}

MyPoolManager::MyPoolManager() = default;
MyPoolManager::~MyPoolManager() = default;

MyPoolManager* MyPoolManager::Instance() {
    if (!mInstance) {
        std::lock_guard lock(mSingletonLock());
        if (!mInstance) {
            engine::GameObject* obj = engine::GameObject::Create(kObjectName);
            if (!obj) return nullptr;
            auto* manager = obj->AddComponent<MyPoolManager>();
            // Awake may already have registered the manager during AddComponent; this covers the
            // case where it has not.
            if (!mInstance) mInstance = manager;
        }
    }
    return mInstance.get();
}

void MyPoolManager::DestroyInstance() {
    mInstance.reset();
}

void MyPoolManager::Awake() {
    // The first manager to wake stays the instance; a later one does not replace it.
    if (!mInstance) mInstance = this;
}

MyPooler* MyPoolManager::FindPooler(const std::string& name) const {
    auto it = mDicPooler.find(name);
    return it == mDicPooler.end() ? nullptr : it->second.get();
}

engine::GameObject* MyPoolManager::Use(const std::string& name, EPoolType type,
                                       bool isForceCreate) {
    MyPooler* pooler = FindPooler(name);
    if (!pooler) {
        engine::GameObject* kind = Holder(gameObject(), ToString(type));
        // The type matters only at this point, when the pooler is made. Name "Coin" with kind UI
        // gives the holders UI/Coin_Free and UI/Coin_Occupied under the manager's object.
        auto made = std::make_unique<MyPooler>(name, type, Holder(kind, name + "_Free"),
                                               Holder(kind, name + "_Occupied"));
        pooler = made.get();
        mDicPooler[name] = std::move(made);
    }
    return isForceCreate ? pooler->Create() : pooler->Use();
}

void MyPoolManager::Return(engine::GameObject* obj) {
    if (!obj) return;
    auto* mark = obj->GetComponent<MyPoolObject>();
    if (!mark) return;
    if (MyPooler* pooler = FindPooler(mark->Name())) pooler->Return(obj);
}

// ---------------------------------------------------------------- MyPooler

MyPooler::MyPooler(std::string name, EPoolType type, engine::GameObject* rootFree,
                   engine::GameObject* rootOccupied)
    : mName(std::move(name)), mType(type), mRootFree(rootFree), mRootOccupied(rootOccupied) {}

engine::GameObject* MyPooler::Use() {
    // Copies destroyed with their scene drop out of the lists.
    std::erase_if(mListFree, [](const engine::Ref<engine::GameObject>& r) { return !r; });
    for (auto& ref : mListFree) {
        engine::GameObject* obj = ref.get();
        // A copy switched on while in the free list counts as in use and is skipped; it stays
        // listed and can be handed out once it is inactive again.
        if (obj->activeInHierarchy()) continue;
        obj->SetParent(mRootOccupied.get());
        obj->SetActive(false);
        if (!Holds(mListOccupied, obj)) mListOccupied.emplace_back(obj);
        // Drop erases from the list being walked, which invalidates the loop, so obj was copied
        // out beforehand and the return follows directly.
        Drop(mListFree, obj);
        return obj;
    }
    return Create();
}

engine::GameObject* MyPooler::Create() {
    // The template is loaded at the first request and kept for later copies, for example from
    // "Prefabs/UI/Coin" for name "Coin" of kind UI.
    if (!mTemplate) {
        const std::string path = "Prefabs/" + MyPoolManager::ToString(mType) + "/" + mName;
        mTemplate = engine::Prefabs::Load(path);
        if (!mTemplate) {
            CorvaneDebug::LogError("[MyPooler] Create: missing template " + path);
            return nullptr;
        }
    }
    engine::GameObject* obj = engine::Instantiate(*mTemplate, mRootOccupied.get());
    if (!obj) return nullptr;
    obj->SetActive(false);
    obj->SetName(mName);
    auto* mark = obj->GetComponent<MyPoolObject>();
    // A template may already carry the mark; reusing it avoids a second one on the copy.
    if (!mark) mark = obj->AddComponent<MyPoolObject>();
    mark->SetData(mName, mType);
    // Dead references are pruned at each creation, so the occupied list does not keep growing with
    // copies destroyed while in use.
    std::erase_if(mListOccupied, [](const engine::Ref<engine::GameObject>& r) { return !r; });
    mListOccupied.emplace_back(obj);
    return obj;
}

void MyPooler::Return(engine::GameObject* obj) {
    if (!obj) return;
    obj->SetParent(mRootFree.get());
    obj->SetActive(false);
    // A second return of the same copy finds it listed and adds no duplicate.
    if (!Holds(mListFree, obj)) mListFree.emplace_back(obj);
    Drop(mListOccupied, obj);
}

}  // namespace MyClasses
