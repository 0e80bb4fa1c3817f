#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Image.h"

// What a loader shows its image on.
enum class LoaderType : int32_t { SPRITE = 0, IMAGE = 1 };

// One decoded image of the shared cache and the number of loads holding it.
struct ExternalTexture {
    std::shared_ptr<engine::Texture2D> texture;
    std::string path;  // the cache key, compared exactly
    int32_t refCount = 0;
};

// Shows an image resource (PNG or JPEG bytes) on the UI image or sprite renderer of its object.
// Decoded textures are shared between loaders through a reference-counted cache, so one image
// shown by several screens is decoded once and destroyed when the last holder lets it go.
class MyImageLoader : public engine::Component {
public:
    LoaderType m_Type = LoaderType::IMAGE;
    std::string m_Path;
    bool m_NativeSize = false;
    bool m_IsSplash = false;  // the controller-sprite holder's loader: loads the sprite lists
    bool m_NeedCall = false;  // wait for Refresh instead of loading on start
    // Holds a cache reference (for the path it loaded).
    bool m_Loaded = false;

    engine::Ref<engine::Image> image;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    // The cache, in insertion order.
    static inline std::vector<ExternalTexture> m_TextureList;

    // Releases the held reference, then loads m_Path. m_Loaded is set before it returns when
    // the image exists.
    void Refresh();

    // Takes a reference on the texture of `path`, decoding it on a miss; null when the
    // resource is missing or not an image (nothing is cached then). With `decodeOnFirstUse`
    // a miss reads only the image's header, and the pixels are decoded when the texture is
    // first drawn or read.
    static std::shared_ptr<engine::Texture2D> GetTextureFromCache(const std::string& path,
                                                                  bool decodeOnFirstUse = false);
    // Gives back a reference; the texture is destroyed with the last one.
    static void RemoveTexture(const std::string& path);

    // The load: acquires and shows the image at once, then ends a frame later. Ends at once,
    // showing nothing, when there is no image.
    engine::Routine LoadTextureFromBytesFile(std::string path);

    // Sprites of the images a list resource names, one a line (trimmed; blank lines skipped),
    // below `folder`. A line whose image is missing keeps its place as a null sprite. The
    // references are held for the rest of the run; each image is decoded when first used.
    static std::vector<std::shared_ptr<engine::Sprite>> LoadListTextureFromTextFile(
        const std::string& listResource, const std::string& folder);

    // On the splash loader: fills the three controller sprite lists of MyImageController.
    void LoadSplash();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void FindTarget();
    bool LoadNow(const std::string& path);
    void Release();

    std::string m_LoadedPath;  // the path of the held reference
};
