/*
 * Draws camera images through a material: CRT2 builds its own in Start and lends it the source
 * texture for one blit, while CRTEffect passes on whatever material it holds, null included.
 */
#include "emulation/filters/CRTEffect.h"

#include "engine/gfx/Shader.h"

void CRT2::Start() {
    material = engine::Material::Create(engine::Shader::Find(kShaderName));
}

void CRT2::OnRenderImage(engine::Texture2D& source, engine::Texture2D& destination) {
    if (!material) {
        engine::Graphics::Blit(source, destination);
        return;
    }
    // The frame belongs to the camera: the material holds it only for this copy.
    material->SetTexture("_MainTex", std::shared_ptr<engine::Texture2D>(
                                         std::shared_ptr<engine::Texture2D>(), &source));
    engine::Graphics::Blit(source, destination, material.get());
    // The pointer set above owns nothing, so it must not outlast this call.
    material->SetTexture("_MainTex", nullptr);
}

void CRTEffect::OnRenderImage(engine::Texture2D& source, engine::Texture2D& destination) {
    engine::Graphics::Blit(source, destination, material.get());
}
