/*
 * Supplies two prefabs, each a name paired with a function that fills in the root object. The
 * overlay's builder makes the canvas and its children, stores pointers to them in TutorialFlow,
 * and leaves the children inactive until something switches them on. It also hands the flow the
 * highlight's prefab, so a highlight is made from it later and not here.
 */
#include "scenes/TutorialOverlay.h"

#include <memory>

#include "emulation/play/TutorialFlow.h"
#include "engine/core/GameObject.h"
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

void BuildHighlight(GameObject& root) {
    auto& r = root.rect();
    r.Stretch();
    // The stretched rect grows by 28 in total, 14 a side. The bars are 8 thick and lie inside it,
    // so they cover from 14 down to 6 units outside the object and leave a gap around it.
    r.sizeDelta = {28, 28};  // 14 units beyond each edge
    kit::FrameBars(root, 8, kGlow);
    auto* particle = root.AddComponent<HighlightParticle>();
    // The group covers the whole frame, so one alpha can act on all four bars.
    particle->group = engine::Ref<engine::CanvasGroup>(root.AddComponent<engine::CanvasGroup>());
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
    // The button needs a graphic to receive clicks, so it gets an invisible one.
    buttonObj->AddComponent<engine::Image>()->color = Color::clear();
    flow->_btnOverlay = buttonObj->AddComponent<engine::Button>();
    buttonObj->SetActive(false);

    GameObject* textObj = kit::Child(root, "Text", {0.1f, 0.3f}, {0.9f, 0.5f});
    flow->_txtDisplay = kit::Label(*textObj, 34, engine::TextAnchor::MiddleCenter);
    // Readable over whatever the dim lets through.
    auto* shadow = textObj->AddComponent<engine::Outline>();
    shadow->effectColor = {0, 0, 0, 0.9f};
    shadow->effectDistance = {2, -2};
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
