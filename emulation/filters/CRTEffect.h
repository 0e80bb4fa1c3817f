#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"

// Camera post effects with a CRT look. Nothing in the system attaches them; a scene may put
// either on the main camera's object.

// Makes its material from "Custom/CRTSimple" when it starts and draws each rendered image
// through it.
class CRT2 : public engine::Component, public engine::ImageEffect {
public:
    static constexpr const char* kShaderName = "Custom/CRTSimple";
    std::shared_ptr<engine::Material> material;

    void Start() override;
    void OnRenderImage(engine::Texture2D& source, engine::Texture2D& destination) override;
};

// Draws each rendered image through the material the scene gives it (a plain copy without).
class CRTEffect : public engine::Component, public engine::ImageEffect {
public:
    std::shared_ptr<engine::Material> material;

    void OnRenderImage(engine::Texture2D& source, engine::Texture2D& destination) override;
};
