/*
 * Builds the scenes of the UI kit's sample and registers them by name. The menu and gameplay
 * scenes share one builder, which makes a backdrop, two empty canvases and an event system; the
 * panels come from the templates. The start scene shows a title card and holds the starter, whose
 * fields name the scene and panel to open after a delay. Registration only stores the builders, so
 * it has to happen before a scene is loaded by name.
 */
#include "scenes/KitSampleScenes.h"

#include "engine/core/GameObject.h"
#include "engine/input/UIInputModule.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "scenes/KitSampleStyle.h"
#include "toolkit/MyKGUIStart.h"

namespace scenes::kitsamples {

using engine::GameObject;
using engine::TextAnchor;
namespace pal = palette;

namespace {

// A root canvas scaled from the 1280 x 720 reference layout.
GameObject* ScreenCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject* obj = GameObject::Create(name);
    obj->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    auto* scaler = obj->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    return obj;
}

// Behind every screen: a dark gradient with two soft glows.
void Backdrop() {
    // The order of -100 keeps the backdrop behind the other canvases, which use the default 0.
    GameObject* canvas = ScreenCanvas("Backdrop", -100);
    GameObject* gradient = Place(*canvas, "Gradient", {0, 0}, {1, 1});
    auto* image = gradient->AddComponent<engine::Image>();
    image->sprite = GradientSprite(pal::kBackdropTop, pal::kBackdropBottom);
    image->raycastTarget = false;
    // One number serves as both the sprite's diameter and the side of the rect, so the glow stays
    // round. The lambda refers to the local canvas pointer and is used only within this function.
    auto glow = [&](const char* name, engine::Vector2 anchor, engine::Vector2 pos, int size,
                    engine::Color color) {
        GameObject* obj = Place(*canvas, name, anchor, anchor, pos,
                                {static_cast<float>(size), static_cast<float>(size)});
        auto* g = obj->AddComponent<engine::Image>();
        g->sprite = GlowSprite(size);
        g->color = color;
        g->raycastTarget = false;
    };
    // The accent colour is reused with an alpha of 0.16, so a change to the palette carries over
    // to the glow.
    glow("GlowTop", {1, 1}, {-160, -60}, 900,
         {pal::kAccent.r, pal::kAccent.g, pal::kAccent.b, 0.16f});
    glow("GlowBottom", {0, 0}, {120, 60}, 760, {pal::kTeal.r, pal::kTeal.g, pal::kTeal.b, 0.10f});
}

void EventSystem() {
    GameObject* obj = GameObject::Create("EventSystem");
    obj->AddComponent<engine::EventSystem>();
    obj->AddComponent<engine::UIInputModule>();
}

}  // namespace

// Leaves "Canvas" empty and gives "CanvasOnTop" only its popup holder.
void BuildKitScene(engine::Scene&) {
    Backdrop();
    ScreenCanvas("Canvas");
    GameObject* top = ScreenCanvas("CanvasOnTop");
    // Popups above the HUD, below the waiting popup and the toast the kit adds later.
    Place(*top, "Popups", {0, 0}, {1, 1});
    EventSystem();
}

// Has no event system and no "Canvas", since nothing on the card takes input.
void BuildStartScene(engine::Scene&) {
    Backdrop();
    GameObject* card = ScreenCanvas("TitleCard");
    GameObject* logo = Place(*card, "Logo", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 92}, {104, 104});
    auto* image = logo->AddComponent<engine::Image>();
    image->sprite = CircleSprite(104);
    image->color = pal::kAccent;
    image->raycastTarget = false;
    // A child of the logo stretched over it, so the letter moves with the circle; it is raised by
    // 2.
    TextChild(*logo, "Glyph", {0, 0}, {1, 1}, {0, 2}, {0, 0}, "K", 56, pal::kBackdropTop,
              TextAnchor::MiddleCenter, true);
    TextChild(*card, "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -18}, {900, 64}, "Studio UI Kit", 50,
              pal::kText, TextAnchor::MiddleCenter, true);
    TextChild(*card, "Subtitle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -70}, {900, 30}, "Sample screens",
              22, pal::kMuted);
    // A hex escape takes in each hex digit that follows it, so further text after the escapes
    // would have to start a new literal.
    TextChild(*card, "Loading", {0.5f, 0}, {0.5f, 0}, {0, 48}, {600, 24}, "Loading\xE2\x80\xA6", 17,
              pal::kMuted);

    GameObject* starter = GameObject::Create("KGUIStart");
    auto* start = starter->AddComponent<MyClasses::MyKGUIStart>();
    // The panel must be one that the chosen scene can show, so change these two fields together.
    start->mDefaultScene = MyClasses::MyKGUIManager::ESceneID::MainMenu;
    start->mDefaultPanel = MyClasses::MyKGUIManager::EPanelID::MainMenuPanel;
    start->mDelayTime = kStartDelaySeconds;
}

// Both names get the same builder, so a change to BuildKitScene affects both scenes. The start
// scene is left to RegisterAll, which lets a caller use the kit's scenes without the starter.
void RegisterKitScenes() {
    engine::Scenes::Register(kMainMenuScene, &BuildKitScene);
    engine::Scenes::Register(kGameplayScene, &BuildKitScene);
}

void RegisterAll() {
    RegisterTemplates();
    RegisterKitScenes();
    engine::Scenes::Register(kStartScene, &BuildStartScene);
}

}  // namespace scenes::kitsamples
