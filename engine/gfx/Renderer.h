#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Transform.h"

namespace engine {

// Something drawn in world space by the cameras. Lower sorting orders draw first; the
// component's enabled flag decides whether it is drawn.
class Renderer : public Component {
public:
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    std::shared_ptr<Material> material;  // null: the default for the kind
    // World-space bounds.
    virtual Bounds bounds() const { return {}; }
    bool isVisible() const { return isActiveAndEnabled(); }

    // The renderers that are visible now, in the order they were added to their objects
    // (kept as they are enabled, disabled and destroyed; main thread), hidden objects' too.
    static const std::vector<Renderer*>& visibleRenderers();

    void OnEnable() final;
    void OnDisable() final;
};

class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    Bounds bounds() const override;
};

}  // namespace engine
