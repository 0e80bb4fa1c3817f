/*
 * Builds ready-made UI scenes in the current world: a game picture under a screen filter, a dialog
 * over a dimmed scene, and a menu of variable size. The textures and sprites are computed in code,
 * so the scenes need no image files. Each builder only creates objects; the caller sets the screen
 * size beforehand and draws afterwards. BuildGameScreen reads the screen size while building, so
 * its pixel-perfect layout does not follow a later resize.
 */
#pragma once

// Scenes drawn by the renderer's golden tests and benchmarks.

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/ScreenShaders.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace vh::test::scenes {

// A 320 x 240 picture with flat colour bars, a grid, a checker band and a disc: every edge
// shows how the filters sample.
inline std::shared_ptr<engine::Texture2D> ScreenTexture() {
    auto tex = engine::Texture2D::Create(320, 240, engine::TextureFormat::RGB24);
    static const uint8_t bars[8][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235},
                                       {16, 235, 16},   {235, 16, 235}, {235, 16, 16},
                                       {16, 16, 235},   {16, 16, 16}};
    auto& d = tex->rawData();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            // Rows are tightly packed at 960 bytes, and row 0 is the bottom one: pixel (10, 5)
            // starts at byte (5 * 320 + 10) * 3 = 4830.
            uint8_t* p = d.data() + (static_cast<size_t>(y) * 320 + x) * 3;
            // Eight bars of 40 columns fill the 320 exactly, so x = 319 still gives index 7.
            const uint8_t* c = bars[x / 40];
            uint8_t r = c[0], g = c[1], b = c[2];
            if (y < 32) {  // checker band at the bottom
                // Cells are 8 x 8: pixel (0, 0) has the sum 0 and is light, pixel (8, 0) has the
                // sum 1 and is dark.
                bool on = ((x / 8) + (y / 8)) % 2 == 0;
                r = g = b = on ? 200 : 40;
            }
            // The order of the layers matters: the grid overwrites the bars and the checker, and
            // the disc below overwrites the grid.
            if (x % 32 == 0 || y % 32 == 0) r = g = b = 0;  // grid
            // Distances are measured from pixel centres. The disc's centre (160, 136) is the
            // middle of the area above the checker band, as (32 + 240) / 2 = 136.
            float dx = x + 0.5f - 160, dy = y + 0.5f - 136;
            float dist = std::sqrt(dx * dx + dy * dy);
            // First the full radius in dark, then the inner 40 in orange, which leaves a dark rim
            // 4 pixels wide. Swapping the two tests would paint the orange over.
            if (dist < 44) r = g = b = 20;
            if (dist < 40) {
                r = 250;
                g = 180;
                b = 60;
            }
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    tex->filterMode = engine::FilterMode::Point;
    tex->Apply();
    return tex;
}

enum class Filter { Classic, Smooth, Scanlines };

// Handles for changing the scene after it is built. The texture is the same object the image
// draws, so a change to its filterMode shows in the next frame.
struct GameScreen {
    engine::GameObject* canvas = nullptr;
    engine::RawImage* image = nullptr;
    std::shared_ptr<engine::Texture2D> texture;
};

// The game screen as the screen filter lays it out: the default layout (1136 x 640 reference,
// 856 x 642 image, UV height 0.93) or the pixel-perfect one (reference = screen, 320k x 224k at
// (0, -8k), UV (0, -1, 1, 1), k = screen height / 240), with the filter's shader and sampling.
inline GameScreen BuildGameScreen(Filter filter, bool pixelPerfect) {
    using namespace engine;
    GameScreen gs;
    gs.canvas = GameObject::Create("GameCanvas");
    gs.canvas->AddComponent<Canvas>();
    auto* scaler = gs.canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // Weighs the width and height ratios equally; at 1280 x 720 against 1136 x 640 they are about
    // 1.127 and 1.125, so nearly the same.
    scaler->matchWidthOrHeight = 0.5f;
    auto* go = GameObject::Create("Screen", gs.canvas);
    gs.image = go->AddComponent<RawImage>();
    gs.texture = ScreenTexture();
    gs.image->texture = gs.texture;
    if (pixelPerfect) {
        // Whole-number division keeps the scale an integer: a height of 720 gives 3, so the image
        // is 960 x 672 and sits 24 lower; a height of 600 gives 2. Below 240 the division gives 0,
        // and the lower limit of 1 keeps the image from vanishing.
        int k = std::max(1, Screen::height() / 240);
        // A reference equal to the screen makes the canvas scale 1, so the sizes below are real
        // pixels.
        scaler->referenceResolution = {static_cast<float>(Screen::width()),
                                       static_cast<float>(Screen::height())};
        go->rect().sizeDelta = {320.0f * k, 224.0f * k};
        go->rect().anchoredPosition = {0, -8.0f * k};
        gs.image->uvRect = {0, -1, 1, 1};
    } else {
        scaler->referenceResolution = {1136, 640};
        // The image is 642 high in a reference of 640, so it reaches one unit past the top and the
        // bottom.
        go->rect().sizeDelta = {856, 642};
        // The rectangle spans 0.93 * 240 = 223.2 texture rows counted from the bottom, which
        // leaves out the topmost 16.8.
        gs.image->uvRect = {0, 0, 1, 0.93f};
    }
    // Classic and Smooth share a shader and differ only in the sampling set below; Scanlines has
    // its own shader and uses point sampling.
    const char* shader =
        filter == Filter::Scanlines
            ? (pixelPerfect ? ScreenShaders::kScanlinesPixelPerfect : ScreenShaders::kScanlines)
            : (pixelPerfect ? ScreenShaders::kNormalPixelPerfect : ScreenShaders::kNormal);
    gs.image->material = Material::Create(Shader::Find(shader));
    gs.texture->filterMode = filter == Filter::Smooth ? FilterMode::Bilinear : FilterMode::Point;
    return gs;
}

// A round icon with soft edges, for sprites.
inline std::shared_ptr<engine::Sprite> DiscSprite(int size, engine::Color32 c) {
    auto tex = engine::Texture2D::Create(size, size, engine::TextureFormat::RGBA32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = x + 0.5f - size / 2.0f, dy = y + 0.5f - size / 2.0f;
            // The alpha falls from 1 to 0 over the last pixel of the radius. For size 48, pixel
            // (0, 24) is 23.505 from the centre, so a is 0.495 and an opaque colour gets alpha
            // 126. The clamp makes the corners 0 and keeps the cast within a byte.
            float a = std::clamp(size / 2.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            tex->SetPixel32(x, y, {c.r, c.g, c.b, static_cast<uint8_t>(a * c.a)});
        }
    tex->Apply();
    return engine::Sprite::FromTexture(tex);
}

// Does what RenderTest::Box does, but without a fixture, so the scenes can be built from any code
// that has a world.
inline engine::GameObject* Rect(const std::string& name, engine::GameObject* parent,
                                engine::Vector2 size, engine::Vector2 pos) {
    auto* go = engine::GameObject::Create(name, parent);
    go->rect().sizeDelta = size;
    go->rect().anchoredPosition = pos;
    return go;
}

// Unlike the fixture's Label, this one always sets the colour, white by default, and the caller
// has to choose the anchor.
inline engine::Text* Label(engine::GameObject* parent, engine::Vector2 size, engine::Vector2 pos,
                           const std::string& text, int fontSize, engine::TextAnchor anchor,
                           engine::Color color = engine::Color::white()) {
    auto* t = Rect("Label", parent, size, pos)->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = anchor;
    t->color = color;
    return t;
}

// A dialog over a scene: the scene's canvas (a backdrop of colour blocks, icons), a dim
// overlay at 0.85, a panel with a title, a wrapped message and a button.
inline void BuildDialogScene() {
    using namespace engine;
    auto* scene = GameObject::Create("SceneCanvas");
    scene->AddComponent<Canvas>()->sortingOrder = 0;
    auto* scaler = scene->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1136, 640};
    // Only the height counts: at 720 one unit is 720 / 640 = 1.125 pixels, whatever the width.
    scaler->matchWidthOrHeight = 1;
    auto blocks = Texture2D::Create(8, 4, TextureFormat::RGB24);
    // The last block (7, 3) is (228, 180, 88), so the formulas stay within a byte for this 8 x 4
    // size; a larger grid would need smaller steps.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            blocks->SetPixel32(
                x, y,
                {static_cast<uint8_t>(60 + x * 24), static_cast<uint8_t>(90 + y * 30),
                 static_cast<uint8_t>(200 - x * 16)});
    // Point sampling keeps the blocks' edges hard when 8 x 4 texels are stretched over the screen.
    blocks->filterMode = FilterMode::Point;
    blocks->Apply();
    auto* backdrop = GameObject::Create("Backdrop", scene);
    backdrop->rect().anchorMin = {0, 0};
    backdrop->rect().anchorMax = {1, 1};
    backdrop->rect().sizeDelta = {0, 0};
    backdrop->AddComponent<RawImage>()->texture = blocks;
    auto disc = DiscSprite(48, {255, 240, 120, 255});
    // The five icons are centred at -400, -200, 0, 200 and 400 and share one sprite. Its 48 texels
    // are stretched over 96 units, so the soft edge is magnified too.
    for (int i = 0; i < 5; ++i) {
        auto* icon = Rect("Icon", scene, {96, 96}, {-400.0f + i * 200, 200})->AddComponent<Image>();
        icon->sprite = disc;
    }
    Label(scene, {800, 60}, {0, -250}, "Level 1 - 00:42", 40, TextAnchor::MiddleCenter);

    auto* dialog = GameObject::Create("DialogCanvas");
    // The higher order puts the whole dialog canvas, dim overlay included, over the scene and its
    // label.
    dialog->AddComponent<Canvas>()->sortingOrder = 10;
    auto* ds = dialog->AddComponent<CanvasScaler>();
    // The settings are copied from the scene's scaler so that both canvases keep the same scale if
    // the scene's is changed.
    ds->uiScaleMode = scaler->uiScaleMode;
    ds->referenceResolution = scaler->referenceResolution;
    ds->matchWidthOrHeight = scaler->matchWidthOrHeight;
    // Siblings are drawn in the order they are created, so the dim overlay has to come before the
    // panel; after it, it would darken the dialog as well.
    auto* dim = GameObject::Create("Dim", dialog);
    dim->rect().anchorMin = {0, 0};
    dim->rect().anchorMax = {1, 1};
    dim->rect().sizeDelta = {0, 0};
    dim->AddComponent<Image>()->color = {0, 0, 0, 0.85f};
    auto* panel = Rect("Panel", dialog, {620, 380}, {0, 0});
    panel->AddComponent<Image>()->color = {0.16f, 0.2f, 0.32f, 1};
    // It is 20 units smaller than the panel in each direction, which leaves a 10-unit border in
    // the panel's colour. It is created before the texts and the button, so they are drawn over
    // it.
    auto* inner = Rect("Inner", panel, {600, 360}, {0, 0})->AddComponent<Image>();
    inner->color = {0.22f, 0.27f, 0.42f, 1};
    Label(panel, {560, 60}, {0, 140}, "Paused", 44, TextAnchor::MiddleCenter);
    Label(panel, {540, 140}, {0, 30},
          "Your progress is kept. <color=#ffd060>Continue</color> to go back to the game, "
          "or leave to the menu.",
          26, TextAnchor::UpperLeft, {0.9f, 0.92f, 1, 1});
    auto* button = Rect("Button", panel, {260, 70}, {0, -120});
    button->AddComponent<Image>()->color = {0.3f, 0.7f, 0.35f, 1};
    button->AddComponent<Button>();
    Label(button, {260, 70}, {0, 0}, "Continue", 32, TextAnchor::MiddleCenter);
}

// A typical menu: one canvas, a title and `widgets` buttons (each an image, an icon and a
// label) in a grid.
inline void BuildMenu(int widgets) {
    using namespace engine;
    // With zero widgets the canvas still gets its background and title.
    auto* canvas = GameObject::Create("MenuCanvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1136, 640};
    scaler->matchWidthOrHeight = 1;
    auto* bg = GameObject::Create("Background", canvas);
    bg->rect().anchorMin = {0, 0};
    bg->rect().anchorMax = {1, 1};
    bg->rect().sizeDelta = {0, 0};
    bg->AddComponent<Image>()->color = {0.1f, 0.12f, 0.2f, 1};
    Label(canvas, {900, 70}, {0, 270}, "Dravik Collection", 48, TextAnchor::MiddleCenter);
    auto icon = DiscSprite(32, {255, 255, 255, 255});
    // Buttons with an icon and a label, eight to a row.
    for (int i = 0; i < widgets; ++i) {
        // Columns are 135 apart and rows 90, for buttons of 125 x 70, so the gaps are 10 and 20.
        // For i = 9 the column is 1 and the row 1, which gives (-337, 100). Six rows, 48 buttons,
        // fit the 640-unit height; a seventh would be centred at -350, below the bottom edge at
        // -320.
        float x = -472.0f + (i % 8) * 135, y = 190.0f - (i / 8) * 90;
        auto* b = Rect("Button", canvas, {125, 70}, {x, y});
        b->AddComponent<Image>()->color = {0.25f, 0.35f, 0.6f, 1};
        b->AddComponent<Button>();
        // The icon and the label are children of the button, so their positions count from its
        // centre and they are drawn over its image.
        auto* ic = Rect("Icon", b, {28, 28}, {-42, 0})->AddComponent<Image>();
        ic->sprite = icon;
        Label(b, {90, 70}, {16, 0}, "Option " + std::to_string(i + 1), 16, TextAnchor::MiddleLeft);
    }
}

}  // namespace vh::test::scenes
