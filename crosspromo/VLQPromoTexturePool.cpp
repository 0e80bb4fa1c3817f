/*
 * Keeps sprites under names with a reference count, and finds an entry by name or by sprite
 * pointer. The three containers must change together: m_pool owns the entries, m_textureDict leads
 * from a sprite back to its name, and m_order keeps the age. AddResource does not consult the size
 * limit, so callers make room beforehand.
 */
#include "crosspromo/VLQPromoTexturePool.h"

#include <algorithm>

bool VLQPromoTexturePool::IsResourceLoaded(const std::shared_ptr<engine::Sprite>& sprite) const {
    return sprite && m_textureDict.count(sprite.get()) > 0;
}

std::shared_ptr<engine::Sprite> VLQPromoTexturePool::GetTextureFromResource(
    const std::string& name) {
    auto it = m_pool.find(name);
    // GetTexture counts a reference, so a sprite obtained here is to be given back through
    // ReleaseResource.
    return it == m_pool.end() ? nullptr : it->second.GetTexture();
}

std::vector<std::string> VLQPromoTexturePool::GetResourcessWithNoReference() const {
    std::vector<std::string> out;
    for (const auto& name : m_order)
        if (m_pool.at(name).GetRefCount() == 0) out.push_back(name);
    return out;
}

bool VLQPromoTexturePool::FreeUpPoolSlot(const std::string& name) {
    auto it = m_pool.find(name);
    if (it == m_pool.end()) return false;
    // The pointer key has to be read from the entry before the entry is erased.
    m_textureDict.erase(it->second.PeekTexture().get());
    m_pool.erase(it);
    std::erase(m_order, name);
    return true;
}

void VLQPromoTexturePool::AddResource(const std::string& name,
                                      std::shared_ptr<engine::Sprite> sprite) {
    // emplace would keep an existing entry; removing it first also resets the count and makes the
    // name the newest.
    FreeUpPoolSlot(name);
    if (sprite) m_textureDict[sprite.get()] = name;
    m_pool.emplace(name, VLQPromoRefCountedTexture(std::move(sprite)));
    m_order.push_back(name);
}

void VLQPromoTexturePool::ReleaseResource(const std::shared_ptr<engine::Sprite>& sprite) {
    if (!sprite) return;
    auto it = m_textureDict.find(sprite.get());
    if (it == m_textureDict.end()) return;
    m_pool.at(it->second).DecrementRefCount();
}

void VLQPromoTexturePool::CleanResourcesWithNoReferences() {
    for (const auto& name : GetResourcessWithNoReference()) FreeUpPoolSlot(name);
}

int32_t VLQPromoTexturePool::RefCount(const std::string& name) const {
    auto it = m_pool.find(name);
    return it == m_pool.end() ? -1 : it->second.GetRefCount();
}
