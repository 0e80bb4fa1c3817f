/*
 * Builds the play scene: the camera, the session managers, the picture of the running game, the
 * touch controls and the play screen with its pause, rewind and signal widgets. BuildGameScene
 * fixes the order, because later builders take what earlier ones return: the camera goes to the
 * screen canvas, the RawImage to the session host, and the host to the play screen. The game
 * picture lies on a camera canvas with a low sorting order, so world objects such as the rewind
 * ring can appear over it. The builders only fill fields and bind clicks; the behaviour is in the
 * components.
 */
#include "scenes/GameScene.h"

#include "emulation/filters/GraphicFilter.h"
#include "emulation/play/DialogRewind.h"
#include "emulation/play/PlayGameScene.h"
#include "emulation/play/TutorialFlow.h"
#include "emulation/session/CorvaneManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/ScreenShaders.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/Transform.h"
#include "engine/input/UIInputModule.h"
#include "engine/io/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "input/ControlLayoutManager.h"
#include "input/DPadControl.h"
#include "input/TouchButtonControl.h"
#include "input/TouchControlManager.h"
#include "multiplayer/WifiSignalUIController.h"
#include "scenes/FrameworkManagers.h"
#include "scenes/PauseMenuTemplate.h"
#include "scenes/PlaySceneTemplates.h"
#include "scenes/SessionManagers.h"
#include "scenes/TemplateKit.h"
#include "scenes/TutorialOverlay.h"
#include "services/InGameAdsFeature.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;

constexpr Vector2 kTopRight{1, 1};
constexpr int kScreenSortingOrder = -100;  // drawn first, below the world's sprites and meshes

// Keeps the camera at one world unit a screen pixel, the screen's centre at the origin, so
// that world objects placed from canvas positions land where the canvas shows them.
class ScreenPixelCamera : public engine::Component {
public:
    // Fits once at the start, so that objects placed from canvas positions are right before the
    // first LateUpdate.
    void Awake() override { Fit(); }
    // Repeated each frame to follow a resized or rotated screen.
    void LateUpdate() override { Fit(); }

private:
    // The orthographic size is half the visible height in world units. A screen 720 pixels high
    // gives 360, so 720 units cover 720 pixels. The lower bound of 1 keeps the size at 0.5 or more
    // when the reported height is 0.
    void Fit() {
        if (auto* cam = GetComponent<engine::Camera>())
            cam->orthographicSize = std::max(1, engine::Screen::height()) / 2.0f;
    }
};

}  // namespace

engine::Camera* BuildGameCamera() {
    GameObject* obj = GameObject::Create("Main Camera");
    obj->SetTag("MainCamera");
    auto* cam = obj->AddComponent<engine::Camera>();
    cam->backgroundColor = Color::black();
    // Added after the camera, since Fit looks for a Camera on the same object and does nothing
    // when there is none.
    obj->AddComponent<ScreenPixelCamera>();
    // With x and y at 0 the world origin falls on the screen's centre; the camera stands back
    // along z to see objects around z = 0.
    engine::SetWorldPosition(*obj, {0, 0, -10});
    return cam;
}

namespace {

engine::RawImage* BuildScreen(engine::Camera* cam) {
    GameObject* root = GameObject::Create("GameScreen");
    auto* canvas = root->AddComponent<engine::Canvas>();
    // An overlay canvas would be drawn over the world and cover its meshes. Drawn through the
    // camera, the picture can be sorted below them.
    canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    canvas->sortingOrder = kScreenSortingOrder;
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = GraphicFilter::kDefaultReference;
    scaler->matchWidthOrHeight = 0.5f;
    GameObject* obj = GameObject::Create("Screen", root);
    obj->rect().sizeDelta = GraphicFilter::kDefaultSize;
    auto* image = obj->AddComponent<engine::RawImage>();
    image->raycastTarget = false;
    image->uvRect = GraphicFilter::kDefaultUv;
    auto* filter = obj->AddComponent<GraphicFilter>();
    // The filter and the image sit on the same object, but the filter works through this field, so
    // it has to be set here.
    filter->m_Image = image;
    filter->m_ListShader = engine::ScreenShaders::List();
    return image;
}

// A control placed as the template has it: off until the touch-control manager sets it up.
template <class T>
T* Control(GameObject* canvas, const std::string& name, const std::string& path, Vector2 size) {
    // Only the size is set; anchors and position keep their defaults, and of the controls built
    // below only the start button is given a place of its own.
    GameObject* obj = GameObject::Create(name, canvas);
    obj->rect().sizeDelta = size;
    auto* c = obj->AddComponent<T>();
    c->_controlPath = path;
    c->SetEnabled(false);
    return c;
}

}  // namespace

// Makes two roots: one for the managers, one for the canvas with the controls. The layout manager
// is created first because its fields are filled with the controls as they are built, and it is
// also the result.
ControlLayoutManager* BuildTouchControls() {
    GameObject* managers = GameObject::Create("TouchControls");
    auto* layout = managers->AddComponent<ControlLayoutManager>();
    managers->AddComponent<TouchControlManager>()->SetEnabled(false);

    GameObject* root = GameObject::Create("ControlsCanvas");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 1;
    layout->_canvasControl = canvas;
    auto* dpad = Control<DPadControl>(root, "dpad", "<Gamepad>/dpad", {300, 300});
    // The knob is 90 wide, so its radius is 45. Moved by the range of 40 set below, its edge would
    // reach 85 from the centre, still inside the ring's radius of 110.
    dpad->_dPadRing._size = {220, 220};
    dpad->_dPadKnob._size = {90, 90};
    dpad->_rangeOfKnod = 40;  // canvas pixels, like the dead zone
    layout->_dPad = dpad;
    // The virtual pad's buttons as the touch mapping reads them: X is the console's A, B its
    // B, A its C, the shoulders and the left trigger X, Y and Z, and Y its START.
    struct Spec {
        const char* name;
        const char* path;
        // Address of the layout's field that receives the control, which lets one loop fill them
        // all. The layout outlives the table, so the pointer stays valid while the loop runs.
        engine::Ref<TouchButtonControl>* slot;
    };
    const Spec buttons[] = {{"btn_a", "<Gamepad>/buttonWest", &layout->_btnA},
                            {"btn_b", "<Gamepad>/buttonEast", &layout->_btnB},
                            {"btn_c", "<Gamepad>/buttonSouth", &layout->_btnC},
                            {"btn_x", "<Gamepad>/leftShoulder", &layout->_btnX},
                            {"btn_y", "<Gamepad>/rightShoulder", &layout->_btnY},
                            {"btn_z", "<Gamepad>/leftTrigger", &layout->_btnZ},
                            {"btn_c1", "", &layout->_btnC1},
                            {"btn_c2", "", &layout->_btnC2},
                            {"btn_c3", "", &layout->_btnC3},
                            {"btn_start", "<Gamepad>/buttonNorth", &layout->_btnStart}};
    for (const Spec& b : buttons) {
        // The rect is 130 wide and the picture 110, which leaves a margin of 10 on each side of
        // the picture.
        auto* control = Control<TouchButtonControl>(root, b.name, b.path, {130, 130});
        control->_buttonSprites._size = {110, 110};
        *b.slot = control;
    }
    if (auto* start = layout->_btnStart.get()) {
        // Both anchors on the same point, the middle of the bottom edge, keep the button's size
        // fixed and its place 60 above that edge at any screen width.
        start->gameObject()->rect().anchorMin = start->gameObject()->rect().anchorMax = {0.5f, 0};
        start->gameObject()->rect().anchoredPosition = {0, 60};
        // Its pictures are a 176 x 80 pill: as wide as the other buttons, as high as the pill.
        start->_buttonSprites._size = {110, 50};
    }
    return layout;
}

namespace {

// Builds the rewind widget in two places: the button, texts and sound under the canvas, and the
// cooldown ring as a scene root of its own. The ring is also handed back through ringOut.
DialogRewind* BuildRewind(GameObject& canvas, GameObject*& ringOut) {
    using namespace kit;
    // The pause button has the same anchor and size at y = -70. The centres are 105 apart and the
    // buttons 90 high, so a gap of 15 remains between them.
    GameObject* obj = Child(canvas, "Rewind", kTopRight, kTopRight, {-70, -175}, {90, 90});
    auto* rewind = obj->AddComponent<DialogRewind>();
    // Half see-through, so that the cooldown ring drawn below shows through.
    GameObject* buttonObj = Child(*obj, "Button", {0, 0}, {1, 1});
    auto* image = buttonObj->AddComponent<engine::Image>();
    image->sprite = SolidSprite("RewindButton", Color::white(), 64, 100, true);
    image->color = {0.35f, 0.55f, 0.95f, 0.45f};
    rewind->rewindButton = buttonObj->AddComponent<engine::Button>();
    // The handler takes an argument that a click doesn't supply, hence the lambda.
    OnClick(rewind->rewindButton.get(), rewind,
            [](DialogRewind& r) { r.OnRewindButtonClicked(""); });
    Label(*Child(*buttonObj, "Icon", {0, 0}, {1, 1}), 34, TextAnchor::MiddleCenter, "<<");
    rewind->m_TextCooldown =
        Label(*Child(*obj, "Cooldown", {0.5f, 0}, {0.5f, 0}, {0, -30}, {160, 56}), 20,
              TextAnchor::MiddleCenter);
    GameObject* audio = GameObject::Create("RewindAudio", obj);
    auto* source = audio->AddComponent<engine::AudioSource>();
    source->clip = engine::AudioClip::Load("Sounds/sfx_rewind");
    rewind->rewindAudio = source;

    // The ring is a world mesh, not a canvas element, and depends on ScreenPixelCamera to match
    // canvas positions. No mesh is assigned here, so there is nothing to draw until the filter
    // gets one.
    GameObject* ring = GameObject::Create("RewindRing");
    ring->AddComponent<engine::MeshFilter>();
    ring->AddComponent<engine::MeshRenderer>()->color = {0.05f, 0.05f, 0.1f, 0.7f};
    rewind->m_CooldownObject = ring;
    ringOut = ring;
    return rewind;
}

// The signal icon's four pictures: three rising bars on a dark disc, as many lit as the level
// (level 0: all unlit, in red).
std::vector<std::shared_ptr<engine::Sprite>> SignalSprites() {
    // The bars start at x = 12, 27 and 42 and the last ends before 52, leaving 12 pixels on both
    // sides of the 64. The tallest is 36 high and starts at 14, leaving 14 above it, so the group
    // is centred.
    constexpr int kSize = 64, kBar = 10, kGap = 5, kLeft = 12, kBottom = 14;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    for (int level = 0; level < WifiSignalUIController::MAX_WIFI_STATE; ++level) {
        auto tex = engine::Texture2D::Create(kSize, kSize, engine::TextureFormat::RGBA32);
        // Gives up with an empty list, not a partial one; BuildSignalIcon checks for that before
        // it takes the first picture.
        if (!tex) return {};
        const Color lit{0.35f, 0.95f, 0.45f, 1};
        const Color unlit = level == 0 ? Color{0.95f, 0.3f, 0.3f, 0.8f} : Color{1, 1, 1, 0.3f};
        // Squared distances are compared, which saves a square root for each pixel: 64 x 64 x 0.25
        // = 1024, the square of the radius 32.
        const float centre = (kSize - 1) * 0.5f, radius2 = kSize * kSize * 0.25f;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float dx = x - centre, dy = y - centre;
                Color c = dx * dx + dy * dy <= radius2 ? Color{0.05f, 0.06f, 0.12f, 0.6f}
                                                       : Color::clear();
                // Each bar and the gap after it take 15 pixels. At x = 30 the offset is 18: bar 1,
                // with remainder 3, so inside it. At x = 23 the remainder is 11, which is in the
                // gap.
                const int bar = (x - kLeft) / (kBar + kGap);
                // Integer division rounds towards zero, so an x a little left of the first bar
                // also gives bar 0; the test against kLeft rules it out.
                const bool inBar = x >= kLeft && bar < 3 && (x - kLeft) % (kBar + kGap) < kBar;
                // Heights rise by 12 for each bar: 12, 24 and 36. At level 2 bars 0 and 1 are lit
                // and bar 2 is not. The bar's colour replaces the disc's, with no blending.
                if (inBar && y >= kBottom && y < kBottom + 12 * (bar + 1))
                    c = bar < level ? lit : unlit;
                tex->SetPixel(x, y, c);
            }
        tex->Apply();
        auto sprite = engine::Sprite::Create(tex, {0, 0, kSize, kSize}, {0.5f, 0.5f}, 100);
        if (sprite) sprite->name = "WifiSignal" + std::to_string(level);
        // Pushed even when null, so that the index in the list stays equal to the level.
        sprites.push_back(sprite);
    }
    return sprites;
}

void BuildSignalIcon(GameObject& canvas) {
    using namespace kit;
    GameObject* obj = Child(canvas, "WifiSignal", kTopRight, kTopRight, {-170, -70}, {72, 72});
    auto* image = obj->AddComponent<engine::Image>();
    auto* signal = obj->AddComponent<WifiSignalUIController>();
    signal->wifiSignalObject = obj;
    signal->WifiImage = image;
    signal->templateWifiSignalList = SignalSprites();
    // Starts with the picture of level 0.
    if (!signal->templateWifiSignalList.empty()) image->sprite = signal->templateWifiSignalList[0];
    OnClick(obj->AddComponent<engine::Button>(), signal,
            [](WifiSignalUIController& w) { w.OnWifiSignalClick(); });
}

// Links the play scene and the host both ways: the scene gets the host, and the host gets the
// label for the frame rate. The host must therefore exist before this call.
void BuildPlayScreen(CorvaneManager* host) {
    using namespace kit;
    auto* scene = BuildScreenCanvas<PlayGameScene>();
    GameObject* canvas = scene->gameObject();
    scene->pauseMenuTemplate = PauseMenuTemplate();
    scene->waitingDialogTemplate = PlaySceneTemplates::WaitingDialog();
    scene->_corvaneManager = host;
    // The in-game rewards: present, never started in this title.
    canvas->AddComponent<InGameAdsFeature>();
    // Searched by type, so the module has to be in place by now; if none is found, _uiControls
    // keeps its default.
    if (auto* managers = engine::FindObjectOfType<engine::UIInputModule>(true))
        scene->_uiControls = managers;

    auto pause = MakeButton(*canvas, "ButtonPause", kTopRight, {-70, -70}, {90, 90}, "II");
    pause.image->sprite = SolidSprite("PauseButton", Color::white(), 64, 100, true);
    // The sprite is white, so this tint alone gives the colour. The rewind button uses the same
    // one with an alpha of 0.45 in place of 0.85.
    pause.image->color = {0.35f, 0.55f, 0.95f, 0.85f};
    pause.label->fontSize = 36;
    scene->_btnPause = pause.button;
    OnClick(pause.button, scene, [](PlayGameScene& s) { s.OnPauseButtonClicked(); });

    GameObject* ring = nullptr;
    scene->_dialogRewind = BuildRewind(*canvas, ring);
    BuildSignalIcon(*canvas);

    GameObject* fps = Child(*canvas, "FPS", {0, 1}, {0, 1}, {110, -30}, {200, 40});
    // The host holds the text and the scene holds the object around it, so the content and the
    // visibility can be changed separately.
    host->txtFPS = Label(*fps, 22, TextAnchor::MiddleLeft);
    fps->SetActive(false);
    scene->_fpsDebugArea = fps;
}

}  // namespace

void BuildGameScene(engine::Scene&) {
    engine::Camera* cam = BuildGameCamera();
    BuildSessionManagers();
    // A TutorialFlow that is still alive is kept, so loading the scene again doesn't add a second
    // overlay.
    if (!TutorialFlow::instance())
        if (auto* world = engine::World::Current()) world->Instantiate(TutorialOverlayTemplate());
    engine::RawImage* screen = BuildScreen(cam);
    auto* host = GameObject::Create("Corvane")->AddComponent<CorvaneManager>();
    // Set before BuildPlayScreen, so the scene receives a host that already knows its image.
    host->mainTexture = screen;
    BuildTouchControls();
    BuildPlayScreen(host);
}

}  // namespace scenes
