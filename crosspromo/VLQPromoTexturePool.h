#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Sprite.h"

// A pooled sprite with the number of views that show it.
class VLQPromoRefCountedTexture {
public:
    VLQPromoRefCountedTexture() = default;
    explicit VLQPromoRefCountedTexture(std::shared_ptr<engine::Sprite> sprite)
        : m_texture(std::move(sprite)) {}

    // One more reference.
    const std::shared_ptr<engine::Sprite>& GetTexture() {
        ++m_refCount;
        return m_texture;
    }
    const std::shared_ptr<engine::Sprite>& PeekTexture() const { return m_texture; }
    // One reference fewer, never below 0.
    void DecrementRefCount() {
        if (m_refCount > 0) --m_refCount;
    }
    int32_t GetRefCount() const { return m_refCount; }

private:
    std::shared_ptr<engine::Sprite> m_texture;
    int32_t m_refCount = 0;
};

// A bounded set of sprites by local file name, each counted by its references. An entry that
// nothing references stays until its slot is needed: the oldest such entry goes first.
class VLQPromoTexturePool {
public:
    explicit VLQPromoTexturePool(int32_t maxPoolSize) : m_maxPoolSize(maxPoolSize) {}

    bool IsResourceLoaded(const std::string& name) const { return m_pool.count(name) > 0; }
    bool IsResourceLoaded(const std::shared_ptr<engine::Sprite>& sprite) const;
    // The sprite with one more reference; null when the name is not pooled.
    std::shared_ptr<engine::Sprite> GetTextureFromResource(const std::string& name);
    bool PoolHasFreeSpace() const { return m_maxPoolSize - size() > 0; }
    // The names of the entries without references, oldest first.
    std::vector<std::string> GetResourcessWithNoReference() const;
    // Removes the entry from both maps; false when it is not pooled. The sprite itself goes
    // when its last holder lets it go.
    bool FreeUpPoolSlot(const std::string& name);
    // A new entry with no references under the name (replacing an older one).
    void AddResource(const std::string& name, std::shared_ptr<engine::Sprite> sprite);
    // One reference fewer on the sprite's entry; other sprites (and null) are ignored.
    void ReleaseResource(const std::shared_ptr<engine::Sprite>& sprite);
    // Removes every entry without references from both maps.
    void CleanResourcesWithNoReferences();

    int32_t size() const { return static_cast<int32_t>(m_pool.size()); }
    int32_t maxPoolSize() const { return m_maxPoolSize; }
    // The entry's reference count; -1 when the name is not pooled.
    int32_t RefCount(const std::string& name) const;

private:
    int32_t m_maxPoolSize;
    std::map<std::string, VLQPromoRefCountedTexture> m_pool;
    std::map<const engine::Sprite*, std::string> m_textureDict;
    std::vector<std::string> m_order;  // names in the order they were added
};
