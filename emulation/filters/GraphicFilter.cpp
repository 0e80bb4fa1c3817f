/*
 * Applies the stored layout and filter to the game's screen image. Each layout method places the
 * image, saves whether pixel-perfect is on, and then calls UpdateGraphicFilter, which derives
 * sampling and shader from the prefs. Awake applies the stored layout and subscribes to the two
 * events, through which the settings dialog triggers the same work later. The subscriptions last
 * until OnDestroy.
 */
#include "emulation/filters/GraphicFilter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Canvas.h"

GRAPHIC_FILTER_MODE GraphicFilterModeOf(int value) {
    switch (value) {
        case 1:
            return GRAPHIC_FILTER_MODE::_SETTINGS_FILTER_SMOOTH;
        case 2:
            return GRAPHIC_FILTER_MODE::_SETTINGS_FILTER_SCANLINES;
        default:
            return GRAPHIC_FILTER_MODE::_SETTINGS_FILTER_CLASSIC;
    }
}

std::string GraphicFilterModeName(int value) {
    switch (GraphicFilterModeOf(value)) {
        case GRAPHIC_FILTER_MODE::_SETTINGS_FILTER_SMOOTH:
            return "_SETTINGS_FILTER_SMOOTH";
        case GRAPHIC_FILTER_MODE::_SETTINGS_FILTER_SCANLINES:
            return "_SETTINGS_FILTER_SCANLINES";
        default:
            return "_SETTINGS_FILTER_CLASSIC";
    }
}

bool GraphicFilterS::isUsePixelPerfect() {
    // Only a stored 1 means on; a missing key or another number reads as off.
    return engine::Prefs::GetInt(kPixelPerfectKey, 0) == 1;
}

void GraphicFilterS::SetUsePixelPerfect(bool value) {
    engine::Prefs::SetInt(kPixelPerfectKey, value ? 1 : 0);
}

// On 1920 x 1080, 1080 / 240 gives 4 and 1920 / 320 gives 6, so the scale is 4.
int GraphicFilter::PixelScale(int screenWidth, int screenHeight) {
    // Whole numbers only, so every texel covers k x k pixels; never wider than the screen.
    int k = std::min(screenHeight / kSourceHeight, screenWidth / kSourceWidth);
    // A screen smaller than the source divides to 0, which would collapse the image; it gets 1 and
    // may overflow the screen instead.
    return std::max(1, k);
}

// The search starts at the image's parent, so a scaler on the image's own object is not
// considered. Null when there is no image, parent or scaler.
engine::CanvasScaler* GraphicFilter::Scaler() const {
    engine::GameObject* obj = m_Image ? m_Image->gameObject() : nullptr;
    engine::GameObject* parent = obj ? obj->parent() : nullptr;
    return parent ? parent->GetComponentInParent<engine::CanvasScaler>() : nullptr;
}

// Applies what it can: without a scaler the image is still placed, at whatever canvas scale is in
// force.
void GraphicFilter::Place(engine::Vector2 reference, engine::Vector2 size, engine::Vector3 position,
                          engine::Rect uv) {
    if (auto* scaler = Scaler()) scaler->referenceResolution = reference;
    if (!m_Image) return;
    auto& r = m_Image->gameObject()->rect();
    r.sizeDelta = size;
    r.SetLocalPosition(position);
    m_Image->uvRect = uv;
}

void GraphicFilter::PixelPerfect() {
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // With k = 4 the image is 1280 x 896 and sits 32 units below the centre, which is the crop of
    // 8 lines times 4.
    const float k = static_cast<float>(PixelScale(w, h));
    // 224 of the 240 lines (8 cropped at top and bottom), upright, each texel k x k pixels at
    // a canvas scale of 1 (the reference resolution is the screen's own).
    Place({static_cast<float>(w), static_cast<float>(h)},
          {kSourceWidth * k, (kSourceHeight - 2 * kCropLines) * k}, {0, -kCropLines * k, 0},
          kPixelPerfectUv);
    // The setting is saved before UpdateGraphicFilter runs, because that method reads it back to
    // choose between the plain and the pixel-perfect shader.
    GraphicFilterS::SetUsePixelPerfect(true);
    PixelType = kPixelPerfect;
    UpdateGraphicFilter();
}

void GraphicFilter::Noob() {
    Place(kDefaultReference, kDefaultSize, {0, 0, 0}, kDefaultUv);
    GraphicFilterS::SetUsePixelPerfect(false);
    PixelType = kDefault;
    UpdateGraphicFilter();
}

// Fit width is saved as pixel-perfect off, so it is not remembered: the next TogglePixelPerfect
// turns it into the default layout.
void GraphicFilter::FitWidth() {
    Place(kDefaultReference, kDefaultSize, {0, kFitWidthOffsetY, 0}, kFitWidthUv);
    GraphicFilterS::SetUsePixelPerfect(false);
    PixelType = kFitWidth;
    UpdateGraphicFilter();
}

void GraphicFilter::Change() {
    switch (PixelType) {
        case kDefault:
            FitWidth();
            break;
        case kFitWidth:
            PixelPerfect();
            break;
        default:
            Noob();
            break;
    }
}

// Applies the stored setting and does not flip it; whoever triggers the event has already saved
// the new value.
void GraphicFilter::TogglePixelPerfect() {
    if (GraphicFilterS::isUsePixelPerfect())
        PixelPerfect();
    else
        Noob();
}

void GraphicFilter::UpdateGraphicFilter() {
    const int stored = engine::Prefs::GetInt(kFilterModeKey, 0);
    // Keeps the raw stored number, even outside 0..2, while the switch below works on the mapped
    // value.
    filterMode = static_cast<GRAPHIC_FILTER_MODE>(stored);
    const bool pixelPerfect = GraphicFilterS::isUsePixelPerfect();
    engine::FilterMode sampling = engine::FilterMode::Point;
    // Index into m_ListShader: classic and smooth use 0, or 1 when pixel-perfect; scanlines use 2,
    // or 3 when pixel-perfect.
    size_t shader = pixelPerfect ? 1 : 0;
    switch (GraphicFilterModeOf(stored)) {
        case GRAPHIC_FILTER_MODE::_SETTINGS_FILTER_SMOOTH:
            sampling = engine::FilterMode::Bilinear;
            break;
        case GRAPHIC_FILTER_MODE::_SETTINGS_FILTER_SCANLINES:
            shader = pixelPerfect ? 3 : 2;
            break;
        default:
            break;
    }
    if (!m_Image) return;
    if (auto& tex = m_Image->texture) {
        tex->filterMode = sampling;
        // Smoothing must not blend the picture's edges with the opposite ones.
        tex->wrapMode = engine::TextureWrapMode::Clamp;
    }
    // A missing shader leaves the previous material in use, though the sampling set above has
    // already taken effect.
    if (shader >= m_ListShader.size() || !m_ListShader[shader]) {
        engine::Log::Error("GraphicFilter: the shader list has no shader " +
                           std::to_string(shader));
        return;
    }
    if (!m_Image->material) m_Image->material = engine::Material::Create(nullptr);
    m_Image->material->shader = m_ListShader[shader];
}

void GraphicFilter::Listen() {
    // The callbacks hold a Ref and test it, so an event that arrives after the component is gone
    // does nothing.
    auto self = engine::Ref<GraphicFilter>(this);
    // A nonzero id means already subscribed, which lets Awake and Start both call this without
    // doubling the callbacks.
    if (!m_OnChangeFilter)
        m_OnChangeFilter = EventManager::StartListening(kChangeFilterEvent, [self] {
            if (self) self->UpdateGraphicFilter();
        });
    if (!m_OnTogglePixelPerfect)
        m_OnTogglePixelPerfect = EventManager::StartListening(kTogglePixelPerfectEvent, [self] {
            if (self) self->TogglePixelPerfect();
        });
}

void GraphicFilter::Awake() {
    TogglePixelPerfect();
    filterMode = static_cast<GRAPHIC_FILTER_MODE>(engine::Prefs::GetInt(kFilterModeKey, 0));
    Listen();
    TogglePixelPerfect();
}

void GraphicFilter::Start() {
    // The event bus may wake after this component in the same scene build.
    Listen();
}

void GraphicFilter::OnDestroy() {
    if (m_OnChangeFilter) EventManager::StopListening(kChangeFilterEvent, m_OnChangeFilter);
    if (m_OnTogglePixelPerfect)
        EventManager::StopListening(kTogglePixelPerfectEvent, m_OnTogglePixelPerfect);
    // Zero marks both as unsubscribed, the state that Listen tests for.
    m_OnChangeFilter = m_OnTogglePixelPerfect = 0;
}
