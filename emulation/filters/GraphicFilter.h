#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/gfx/Shader.h"
#include "engine/ui/Image.h"
#include "framework/EventManager.h"

namespace engine {
class CanvasScaler;
}

// The screen filter; the value names are also the string-table keys of the filter label.
enum class GRAPHIC_FILTER_MODE : int32_t {
    _SETTINGS_FILTER_CLASSIC = 0,
    _SETTINGS_FILTER_SMOOTH = 1,
    _SETTINGS_FILTER_SCANLINES = 2,
};
// The string-table key of a stored filter value; a value outside 0..2 reads as classic, as the
// screen shows it.
std::string GraphicFilterModeName(int value);
// A stored filter value as the screen applies it (outside 0..2: classic).
GRAPHIC_FILTER_MODE GraphicFilterModeOf(int value);

// The persisted pixel-perfect setting ("KEY_PIXEL_PERFECT", 1 = on).
class GraphicFilterS {
public:
    static constexpr const char* kPixelPerfectKey = "KEY_PIXEL_PERFECT";
    static bool isUsePixelPerfect();
    static void SetUsePixelPerfect(bool value);
};

// Sizes, places and samples the game's screen image: three layouts (pixel-perfect whole-number
// scaling, the default fit, fit to width) and three filters (classic, smooth, scanlines) picked
// from a list of four shaders. Listens to the named events "ChangeFilter" (re-applies the
// filter, e.g. once the session host has put the screen texture on the image) and
// "TogglePixelPerfect" (re-applies the layout of the setting).
//
// What the scene sets: m_Image, a raw image with its anchors collapsed to the centre of its
// parent (size = sizeDelta) and, when it shares no material, any material or none (one of its
// own is made then); the image's parent is the root canvas carrying a CanvasScaler in
// ScaleWithScreenSize mode; m_ListShader holds the four shaders in ScreenShaders::List() order.
// An EventManager must be alive before this component starts for it to hear the events.
class GraphicFilter : public engine::Component {
public:
    static constexpr const char* kFilterModeKey = "key_classic_filter";
    static constexpr const char* kChangeFilterEvent = "ChangeFilter";
    static constexpr const char* kTogglePixelPerfectEvent = "TogglePixelPerfect";

    // The console picture: 320 x 240 with 8 border lines at top and bottom.
    static constexpr int kSourceWidth = 320;
    static constexpr int kSourceHeight = 240;
    static constexpr int kCropLines = 8;
    static constexpr engine::Vector2 kDefaultReference{1136, 640};
    static constexpr engine::Vector2 kDefaultSize{856, 642};
    static constexpr float kFitWidthOffsetY = -21.4f;
    static constexpr engine::Rect kDefaultUv{0, 0, 1, 0.93f};
    static constexpr engine::Rect kFitWidthUv{0, 0, 1, 1};
    // The pixel-perfect crop: lines 8..231 of the upright texture (UV (0, 0) is lower-left).
    static constexpr engine::Rect kPixelPerfectUv{
        0, static_cast<float>(kCropLines) / kSourceHeight, 1,
        static_cast<float>(kSourceHeight - 2 * kCropLines) / kSourceHeight};

    enum Layout : int { kPixelPerfect = 0, kDefault = 1, kFitWidth = 2 };

    engine::Ref<engine::RawImage> m_Image;
    GRAPHIC_FILTER_MODE filterMode = GRAPHIC_FILTER_MODE::_SETTINGS_FILTER_CLASSIC;
    std::vector<engine::Shader*> m_ListShader;
    int PixelType = kDefault;
    EventManager::ListenerId m_OnChangeFilter = 0;
    EventManager::ListenerId m_OnTogglePixelPerfect = 0;

    // The whole-number scale of the pixel-perfect layout on a screen of w x h pixels: the
    // screen height over 240, kept so the picture fits the width, and at least 1.
    static int PixelScale(int screenWidth, int screenHeight);

    void PixelPerfect();
    void Noob();
    void FitWidth();
    // The next layout: default -> fit width -> pixel-perfect -> default.
    void Change();
    // The layout of the stored setting: pixel-perfect when on, else the default.
    void TogglePixelPerfect();
    // Sampling and shader of the stored filter, on the image's current texture and material.
    void UpdateGraphicFilter();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Place(engine::Vector2 reference, engine::Vector2 size, engine::Vector3 position,
               engine::Rect uv);
    engine::CanvasScaler* Scaler() const;
    void Listen();
};
