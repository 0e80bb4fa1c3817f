#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/gfx/Material.h"
#include "engine/gfx/Sprite.h"

// Materials and sprites loaded by name from the packaged resources, cached for the process.
// A name that is missing is not remembered: the next call tries again.
class MyAssetManager {
public:
    static constexpr const char* FOLDER_MATERIALS = "Materials/";
    static constexpr const char* FOLDER_SPRITES = "Sprites/";

    static std::shared_ptr<engine::Material> LoadMaterial(const std::string& name,
                                                          bool useCache = true);
    static std::shared_ptr<engine::Sprite> LoadSprite(const std::string& name,
                                                      bool useCache = true);
    // The grey-scale UI material that greys out disabled buttons.
    static std::shared_ptr<engine::Material> Get2DGrayScale() {
        return LoadMaterial("2DGrayScale", true);
    }

    static inline std::map<std::string, std::shared_ptr<engine::Material>> mDictMaterial;
    static inline std::map<std::string, std::shared_ptr<engine::Sprite>> mDictSprite;
};
