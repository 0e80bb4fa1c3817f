#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/gfx/Sprite.h"

// Holds the sprite lists of the on-screen controller styles for the whole run. It sits on an
// object with a splash MyImageLoader (added before it), which fills the lists when this wakes.
class MyImageController : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::Sprite>> m_ListSpriteArcade;
    std::vector<std::shared_ptr<engine::Sprite>> m_ListSpriteModern;
    // Entry 0 is the stick ring, entry 1 the knob.
    std::vector<std::shared_ptr<engine::Sprite>> m_ListSpriteJoy;

    static MyImageController* Instance() { return m_Instance.get(); }

    void Awake() override;

private:
    static inline engine::Ref<MyImageController> m_Instance;
};
