#include "engine/gfx/Renderer.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<Renderer*>& Visible() {
    static std::vector<Renderer*> renderers;
    return renderers;
}
}  // namespace

const std::vector<Renderer*>& Renderer::visibleRenderers() {
    return Visible();
}

void Renderer::OnEnable() {
    // Instance ids rise in the order components are added, which is the world's wake order.
    auto& list = Visible();
    auto at = std::upper_bound(
        list.begin(), list.end(), this,
        [](const Renderer* a, const Renderer* b) { return a->instanceId() < b->instanceId(); });
    list.insert(at, this);
}

void Renderer::OnDisable() {
    std::erase(Visible(), this);
}

}  // namespace engine
