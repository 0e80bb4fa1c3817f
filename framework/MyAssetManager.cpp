/*
 * Loads materials and sprites through one template that takes the cache, folder and load function
 * of each type. The caches are keyed by the bare name and hold shared pointers, so a cached asset
 * outlives its users.
 */
#include "framework/MyAssetManager.h"

#include "framework/CorvaneDebug.h"

namespace {

template <class T, class LoadFn>
std::shared_ptr<T> LoadCached(std::map<std::string, std::shared_ptr<T>>& cache,
                              const std::string& folder, const std::string& name, bool useCache,
                              LoadFn load) {
    // With useCache false the map is neither read nor written, so an earlier cached copy stays and
    // later cached calls still return it.
    if (useCache)
        if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::string path = folder + name;
    std::shared_ptr<T> asset = load(path);
    if (!asset) {
        CorvaneDebug::LogError("[MyAssetManager] could not find file \"" + path + "\"");
        return nullptr;
    }
    if (useCache) cache[name] = asset;
    return asset;
}

}  // namespace

std::shared_ptr<engine::Material> MyAssetManager::LoadMaterial(const std::string& name,
                                                               bool useCache) {
    return LoadCached(mDictMaterial, FOLDER_MATERIALS, name, useCache,
                      [](const std::string& p) { return engine::Material::Load(p); });
}

std::shared_ptr<engine::Sprite> MyAssetManager::LoadSprite(const std::string& name, bool useCache) {
    return LoadCached(mDictSprite, FOLDER_SPRITES, name, useCache,
                      [](const std::string& p) { return engine::Sprite::Load(p); });
}
