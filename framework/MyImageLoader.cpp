#include "framework/MyImageLoader.h"

#include <algorithm>

#include "common/Strings.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/io/Resources.h"
#include "framework/CorvaneDebug.h"
#include "framework/MyImageController.h"

using engine::Sprite;
using engine::Texture2D;

namespace {

constexpr const char* kListArcade = "Textures/Controllers/PathStringArcade";
constexpr const char* kListModern = "Textures/Controllers/PathStringModern";
constexpr const char* kListJoy = "Textures/Controllers/PathStringJoy";
constexpr const char* kFolderArcade = "Textures/Controllers/Arcade";
constexpr const char* kFolderModern = "Textures/Controllers/Modern";
constexpr const char* kFolderJoy = "Textures/Controllers/Joy";

std::string LastSegment(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void MyImageLoader::Awake() {
    FindTarget();
}

void MyImageLoader::FindTarget() {
    if (m_Type == LoaderType::IMAGE)
        image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
    else
        spriteRenderer =
            engine::Ref<engine::SpriteRenderer>(GetComponent<engine::SpriteRenderer>());
}

void MyImageLoader::Start() {
    if (m_IsSplash || m_NeedCall) return;
    Refresh();
}

void MyImageLoader::OnDestroy() {
    Release();
}

void MyImageLoader::Refresh() {
    Release();
    // A routine cannot run on an inactive object; the load itself needs no frames, so a
    // hidden loader loads at once and shows the image when it is shown.
    if (gameObject() && gameObject()->activeInHierarchy())
        StartCoroutine(LoadTextureFromBytesFile(m_Path));
    else
        LoadNow(m_Path);
}

void MyImageLoader::Release() {
    // The reference is the one taken for the path loaded then, which the screen may since
    // have replaced in m_Path.
    if (m_Loaded) RemoveTexture(m_LoadedPath);
    m_Loaded = false;
    m_LoadedPath.clear();
}

engine::Routine MyImageLoader::LoadTextureFromBytesFile(std::string path) {
    // Without an image nothing will ever appear for this path: end rather than wait.
    if (!LoadNow(path)) co_return;
    co_await engine::NextFrame();
}

bool MyImageLoader::LoadNow(const std::string& path) {
    auto texture = GetTextureFromCache(path);
    if (!texture) return false;
    auto sprite = Sprite::FromTexture(texture);
    if (sprite) sprite->name = texture->name;
    // Refresh may come before the object first woke (on a hidden object).
    if (!image && !spriteRenderer) FindTarget();
    if (m_Type == LoaderType::SPRITE) {
        if (spriteRenderer) spriteRenderer->sprite = sprite;
    } else if (image) {
        image->sprite = sprite;
        if (m_NativeSize) image->SetNativeSize();
    }
    m_Loaded = true;
    m_LoadedPath = path;
    return true;
}

std::shared_ptr<Texture2D> MyImageLoader::GetTextureFromCache(const std::string& path) {
    for (auto& entry : m_TextureList)
        if (entry.path == path) {
            ++entry.refCount;
            return entry.texture;
        }
    auto bytes = engine::Resources::LoadBytes(path);
    if (!bytes) return nullptr;
    // Textures here are freed by their reference counts the moment the last holder lets go, so
    // there is no pool of unused assets or garbage to clear before decoding.
    auto texture = Texture2D::Create(2, 2);
    if (!texture->LoadImage(*bytes)) {
        CorvaneDebug::LogError("[MyImageLoader] GetTextureFromCache() - not an image: " + path);
        return nullptr;
    }
    texture->wrapMode = engine::TextureWrapMode::Clamp;
    texture->name = LastSegment(path);
    texture->Apply();
    m_TextureList.push_back({texture, path, 1});
    return texture;
}

void MyImageLoader::RemoveTexture(const std::string& path) {
    auto it = std::find_if(m_TextureList.begin(), m_TextureList.end(),
                           [&](const ExternalTexture& e) { return e.path == path; });
    if (it == m_TextureList.end()) return;
    if (--it->refCount > 0) return;
    if (it->texture) it->texture->Destroy();
    m_TextureList.erase(it);
}

std::vector<std::shared_ptr<Sprite>> MyImageLoader::LoadListTextureFromTextFile(
    const std::string& listResource, const std::string& folder) {
    std::vector<std::shared_ptr<Sprite>> sprites;
    auto text = engine::Resources::LoadText(listResource);
    if (!text) {
        CorvaneDebug::LogError("[MyImageLoader] could not find file \"" + listResource + "\"");
        return sprites;
    }
    size_t begin = 0;
    while (begin <= text->size()) {
        size_t end = text->find('\n', begin);
        if (end == std::string::npos) end = text->size();
        const std::string line(common::Trim(std::string_view(*text).substr(begin, end - begin)));
        begin = end + 1;
        // A blank line (the usual one after the last entry) names nothing.
        if (line.empty()) continue;
        auto texture = GetTextureFromCache(folder + "/" + line);
        std::shared_ptr<Sprite> sprite;
        if (texture) {
            sprite = Sprite::FromTexture(texture);
            if (sprite) sprite->name = texture->name;
        } else {
            // Keep the place: readers take the sprites by position.
            CorvaneDebug::LogError("[MyImageLoader] could not find image \"" + folder + "/" + line +
                                   "\"");
        }
        sprites.push_back(std::move(sprite));
    }
    return sprites;
}

void MyImageLoader::LoadSplash() {
    if (!m_IsSplash) return;
    MyImageController* holder = MyImageController::Instance();
    if (!holder) return;
    holder->m_ListSpriteArcade = LoadListTextureFromTextFile(kListArcade, kFolderArcade);
    holder->m_ListSpriteModern = LoadListTextureFromTextFile(kListModern, kFolderModern);
    holder->m_ListSpriteJoy = LoadListTextureFromTextFile(kListJoy, kFolderJoy);
}
