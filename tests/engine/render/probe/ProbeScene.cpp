/*
 * Builds a small scene for trying out rendering and keyboard input by hand. Registration only
 * stores the builder under the scene's name; the builder then creates a camera, a square that
 * moves itself from the keyboard on each update, and an overlay bar with a centred title. The
 * camera's size fixes the scale between world units and pixels, on which the square's step and
 * size depend.
 */
#include "tests/engine/render/probe/ProbeScene.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Transform.h"
#include "engine/input/InputDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace vh::test {

namespace {

using namespace engine;

// Moves by a fixed step per update, not by elapsed time, so the speed follows the frame rate.
class ArrowMover : public Component {
public:
    void Update() override {
        Keyboard* k = Keyboard::current();
        if (!k) return;
        // 100 pixels a unit (camera size 3.6 on a 720-pixel screen).
        const float step = kProbeStep / 100.0f;
        Vector3 p = WorldPosition(*gameObject());
        // The keys are tested independently: opposite keys cancel out, and two keys on different
        // axes move the square diagonally by a full step on each.
        if ((*k)[Key::RightArrow].isPressed()) p.x += step;
        if ((*k)[Key::LeftArrow].isPressed()) p.x -= step;
        if ((*k)[Key::UpArrow].isPressed()) p.y += step;
        if ((*k)[Key::DownArrow].isPressed()) p.y -= step;
        SetWorldPosition(*gameObject(), p);
    }
};

void Build(Scene&) {
    auto* camObj = GameObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = 3.6f;
    cam->backgroundColor = {0.1f, 0.1f, 0.15f, 1};
    SetWorldPosition(*camObj, {0, 0, -10});

    auto tex = Texture2D::Create(8, 8, TextureFormat::RGBA32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tex->SetPixel32(x, y, {230, 30, 30, 255});
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    auto* square = GameObject::Create("Square");
    auto* sr = square->AddComponent<SpriteRenderer>();
    // 8 texels at 16 per unit give 0.5 units, or 50 pixels on a 720-pixel screen.
    sr->sprite = Sprite::Create(tex, {0, 0, 8, 8}, {0.5f, 0.5f}, 16);  // half a unit
    square->AddComponent<ArrowMover>();

    auto* canvas = GameObject::Create("Overlay");
    canvas->AddComponent<Canvas>();
    auto* bar = GameObject::Create("Bar", canvas);
    // Both anchors lie on the parent's top edge and span its width, so a width delta of 0 means
    // full width. The pivot at the top makes the 60 units of height hang down from that edge.
    bar->rect().anchorMin = {0, 1};
    bar->rect().anchorMax = {1, 1};
    bar->rect().pivot = {0.5f, 1};
    bar->rect().sizeDelta = {0, 60};
    bar->AddComponent<Image>()->color = {0.2f, 0.6f, 0.3f, 1};
    auto* title = GameObject::Create("Title", bar);
    // Anchors at opposite corners with no size delta make the title fill the bar, so its centred
    // text is centred in the bar.
    title->rect().anchorMin = {0, 0};
    title->rect().anchorMax = {1, 1};
    title->rect().sizeDelta = {0, 0};
    auto* text = title->AddComponent<Text>();
    text->text = "Render probe: arrow keys move the square";
    text->fontSize = 28;
    text->alignment = TextAnchor::MiddleCenter;
}

}  // namespace

// Has to run before the scene is asked for by name; the probe's main calls it before it starts the
// app.
void RegisterProbeScene() {
    Scenes::Register(kProbeScene, &Build);
}

}  // namespace vh::test
