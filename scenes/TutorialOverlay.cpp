#include "scenes/TutorialOverlay.h"

#include <memory>

#include "emulation/play/TutorialFlow.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;

const Color kDim{0, 0, 0, 0.7f};
const Color kGlow{1, 0.85f, 0.3f, 1};

// A square frame, transparent inside, that stretches over what it marks.
std::shared_ptr<engine::Sprite> FrameSprite() {
    constexpr int kSize = 64, kBorder = 5;
    auto tex = engine::Texture2D::Create(kSize, kSize, engine::TextureFormat::RGBA32);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool edge =
                x < kBorder || y < kBorder || x >= kSize - kBorder || y >= kSize - kBorder;
            tex->SetPixel(x, y, edge ? Color::white() : Color::clear());
        }
    tex->Apply();
    auto sprite = engine::Sprite::FromTexture(tex);
    if (sprite) sprite->name = "HighlightFrame";
    return sprite;
}

void BuildHighlight(GameObject& root) {
    auto& r = root.rect();
    r.Stretch();
    r.sizeDelta = {28, 28};  // 14 units beyond each edge
    auto* glow = root.AddComponent<engine::Image>();
    glow->sprite = FrameSprite();
    glow->color = kGlow;
    glow->raycastTarget = false;
    root.AddComponent<HighlightParticle>()->glow = glow;
}

void BuildOverlay(GameObject& root) {
    root.rect().Stretch();
    auto* canvas = root.AddComponent<engine::Canvas>();
    canvas->sortingOrder = kOverlaySortingOrder;
    auto* flow = root.AddComponent<TutorialFlow>();
    flow->_canvas = canvas;

    GameObject* background = kit::Child(root, "Background", {0, 0}, {1, 1});
    auto* dim = background->AddComponent<engine::Image>();
    dim->color = kDim;
    background->SetActive(false);
    flow->_background = background;

    GameObject* buttonObj = kit::Child(root, "ButtonOverlay", {0, 0}, {1, 1});
    buttonObj->AddComponent<engine::Image>()->color = Color::clear();
    flow->_btnOverlay = buttonObj->AddComponent<engine::Button>();
    buttonObj->SetActive(false);

    GameObject* textObj = kit::Child(root, "Text", {0.1f, 0.3f}, {0.9f, 0.5f});
    flow->_txtDisplay = kit::Label(*textObj, 34, engine::TextAnchor::MiddleCenter);
    textObj->SetActive(false);

    flow->highlightParticleTemplate = HighlightParticleTemplate();
}

}  // namespace

engine::Prefab TutorialOverlayTemplate() {
    return {"TutorialFlow", &BuildOverlay};
}

engine::Prefab HighlightParticleTemplate() {
    return {"HighlightParticle", &BuildHighlight};
}

}  // namespace scenes
