/*
 * Draws the kit's shapes as white sprites and provides the helpers that place, fill, label and
 * link its interface objects. Each shape function gives a coverage value for a pixel position,
 * CoverageSprite turns it into alpha, and an Image's colour tints the result. All shapes but the
 * gradient are kept in one cache and shared between callers, so a returned sprite must not be
 * altered. The small components at the end share the event system's current selection: they move
 * it, restore it or show where it is.
 */
#include "scenes/KitSampleStyle.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/gfx/Texture2D.h"
#include "engine/ui/EventSystem.h"

namespace scenes::kitsamples {

using engine::GameObject;
using engine::Vector2;

namespace {
// A white sprite whose alpha is coverage(x, y) for pixel centres of a w x h shape, inside a
// transparent margin so that no edge row is drawn at full strength when sampled.
template <class F>
std::shared_ptr<engine::Sprite> CoverageSprite(int w, int h, F&& coverage) {
    // A shape of 10 x 10 gives a texture of 14 x 14.
    constexpr int kMargin = 2;
    const int tw = w + 2 * kMargin, th = h + 2 * kMargin;
    auto tex = engine::Texture2D::Create(tw, th, engine::TextureFormat::RGBA32);
    if (!tex) return nullptr;
    tex->wrapMode = engine::TextureWrapMode::Clamp;
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            // Converts a texel to the shape's coordinates at the pixel's centre. Texel 2 becomes
            // 0.5, the first pixel of the shape, and texel 0 becomes -1.5, in the margin.
            const float a = coverage(x - kMargin + 0.5f, y - kMargin + 0.5f);
            // The shape functions may return values far outside 0 to 1, deep inside or well
            // outside a shape, and rely on this clamp.
            tex->SetPixel(x, y, {1, 1, 1, std::clamp(a, 0.0f, 1.0f)});
        }
    tex->Apply();
    return engine::Sprite::Create(tex, {0, 0, static_cast<float>(tw), static_cast<float>(th)},
                                  {0.5f, 0.5f}, 100);
}

using Key = std::tuple<int, int, int, int>;
// The first number of a key is the kind of shape: 0 rounded, 1 circle, 2 ring, 3 glow, 4 rounded
// ring. A new shape needs a number of its own, or it would return another's sprites. A slot left
// null by a failed creation is tried again on the next call. Entries are never removed.
std::map<Key, std::shared_ptr<engine::Sprite>>& Cache() {
    static std::map<Key, std::shared_ptr<engine::Sprite>> cache;
    return cache;
}
}  // namespace

std::shared_ptr<engine::Sprite> RoundedSprite(int w, int h, int r) {
    w = std::max(1, w), h = std::max(1, h);
    // The radius is limited before the key is formed: 100 x 40 with a radius of 30 becomes 20, and
    // shares its entry with a request for 20.
    r = std::clamp(r, 0, std::min(w, h) / 2);
    auto& slot = Cache()[{0, w, h, r}];
    if (!slot)
        slot = CoverageSprite(w, h, [=](float x, float y) {
            // Distance outside the rectangle shrunk by the radius, minus the radius.
            const float cx = std::clamp(x, static_cast<float>(r), static_cast<float>(w - r));
            const float cy = std::clamp(y, static_cast<float>(r), static_cast<float>(h - r));
            // Negative inside the shape, 0 on its edge and positive outside. The value 0.5 - d
            // then fades over one pixel: 1 at d = -0.5, 0.5 on the edge and 0 at d = 0.5.
            const float d = std::hypot(x - cx, y - cy) - r;
            const bool inside = x > 0 && x < w && y > 0 && y < h;
            // With no radius, d is 0 all over the inside and would give half coverage everywhere,
            // so square corners use a plain inside test.
            return r == 0 ? (inside ? 1.0f : 0.0f) : 0.5f - d;
        });
    return slot;
}

namespace {
// Signed distance to a rounded rectangle of w x h (negative inside).
float RoundedDistance(float x, float y, float w, float h, float r) {
    // The nearest point of the rectangle shrunk by the radius; it equals (x, y) itself when the
    // point lies within that rectangle.
    const float cx = std::clamp(x, r, w - r), cy = std::clamp(y, r, h - r);
    const float outside = std::hypot(x - cx, y - cy);
    if (outside > 0) return outside - r;
    // Here the true depth is needed, unlike in RoundedSprite, because a ring's inner edge may lie
    // deeper than the radius. For 100 x 40 with radius 8, (50, 20) gives -20, while (50, 4) takes
    // the branch above and gives 4 - 8 = -4.
    return -std::min({x, y, w - x, h - y});
}
}  // namespace

std::shared_ptr<engine::Sprite> RoundedRingSprite(int w, int h, int r, int thickness) {
    w = std::max(1, w), h = std::max(1, h);
    r = std::clamp(r, 0, std::min(w, h) / 2);
    // The key has room for four numbers, so width and height are packed into one: 300 x 60 becomes
    // 300 x 4096 + 60 = 1228860. Sizes stay distinct as long as the height is below 4096.
    auto& slot = Cache()[{4, w * 4096 + h, r, thickness}];
    if (!slot)
        slot = CoverageSprite(w, h, [=](float x, float y) {
            const float d = RoundedDistance(x, y, static_cast<float>(w), static_cast<float>(h),
                                            static_cast<float>(r));
            // The first term fades at the outer edge, the second at the inner one. With a
            // thickness of 3, d = -1.5 gives 2 for both, so full coverage; d = -5 gives -1.5 for
            // the second, so the hole is clear.
            return std::min(0.5f - d, 0.5f + d + thickness);
        });
    return slot;
}

std::shared_ptr<engine::Sprite> CircleSprite(int d) {
    d = std::max(1, d);
    auto& slot = Cache()[{1, d, d, 0}];
    if (!slot)
        slot = CoverageSprite(d, d, [=](float x, float y) {
            // The same one-pixel fade as in RoundedSprite, with the distance taken from the
            // centre.
            return 0.5f - (std::hypot(x - d * 0.5f, y - d * 0.5f) - d * 0.5f);
        });
    return slot;
}

std::shared_ptr<engine::Sprite> RingSprite(int d, int thickness) {
    d = std::max(1, d);
    auto& slot = Cache()[{2, d, d, thickness}];
    if (!slot)
        slot = CoverageSprite(d, d, [=](float x, float y) {
            const float dist = std::hypot(x - d * 0.5f, y - d * 0.5f);
            const float outer = 0.5f - (dist - d * 0.5f);
            // For a diameter of 20 and a thickness of 3 the inner radius is 7. At distance 8.5
            // both terms are 2, so the pixel is full; at distance 5 this one is -1.5, so it is
            // clear.
            const float inner = 0.5f + (dist - (d * 0.5f - thickness));
            return std::min(outer, inner);
        });
    return slot;
}

std::shared_ptr<engine::Sprite> GlowSprite(int d) {
    d = std::max(1, d);
    auto& slot = Cache()[{3, d, d, 0}];
    if (!slot)
        slot = CoverageSprite(d, d, [=](float x, float y) {
            // Falls from 1 at the centre to 0 at the radius. The clamp must come before the
            // squaring, or the negative values in the corners would turn positive and show.
            const float t =
                std::clamp(1 - std::hypot(x - d * 0.5f, y - d * 0.5f) / (d * 0.5f), 0.0f, 1.0f);
            // Squaring softens the edge: half way out the alpha is 0.25, not 0.5.
            return t * t;
        });
    return slot;
}

// Not cached: each call makes a new texture, so keep the result if it is needed again. The alpha
// of both colours is ignored and the gradient is opaque.
std::shared_ptr<engine::Sprite> GradientSprite(engine::Color top, engine::Color bottom) {
    constexpr int kRows = 128;
    auto tex = engine::Texture2D::Create(2, kRows, engine::TextureFormat::RGBA32);
    if (!tex) return nullptr;
    tex->wrapMode = engine::TextureWrapMode::Clamp;
    for (int y = 0; y < kRows; ++y) {
        // Dividing by the last row's index makes t exactly 1 at row 127, so the top colour is
        // reached.
        const float t = static_cast<float>(y) / (kRows - 1);  // 0 at the bottom row
        const engine::Color c{engine::Lerp(bottom.r, top.r, t), engine::Lerp(bottom.g, top.g, t),
                              engine::Lerp(bottom.b, top.b, t), 1};
        tex->SetPixel(0, y, c);
        tex->SetPixel(1, y, c);
    }
    tex->Apply();
    return engine::Sprite::Create(tex, {0, 0, 2, kRows}, {0.5f, 0.5f}, 100);
}

GameObject* Place(GameObject& parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                  Vector2 pos, Vector2 size) {
    GameObject* obj = GameObject::Create(name, &parent);
    auto& r = obj->rect();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.anchoredPosition = pos;
    // With equal anchors this is the object's size; with stretched anchors it is added to the
    // stretched size, so {0, 0} fills the area between them exactly.
    r.sizeDelta = size;
    return obj;
}

// The size serves only to draw the rounded sprite, cut to whole pixels; the object's rect isn't
// touched, so pass the size it already has. With a radius of 0 or less no sprite is set.
engine::Image* Fill(GameObject& obj, Vector2 size, engine::Color color, int radius) {
    auto* image = obj.AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = false;
    if (radius > 0)
        image->sprite = RoundedSprite(static_cast<int>(size.x), static_cast<int>(size.y), radius);
    return image;
}

engine::Image* Box(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 pos,
                   Vector2 size, engine::Color color, int radius) {
    GameObject* obj = Place(parent, name, anchor, anchor, pos, size);
    return Fill(*obj, size, color, radius);
}

engine::Text* Label(GameObject& obj, const std::string& text, int size, engine::Color color,
                    engine::TextAnchor align, bool bold) {
    auto* t = obj.AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = align;
    t->fontStyle = bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    // Lets clicks pass through the text to the button beneath it.
    t->raycastTarget = false;
    return t;
}

engine::Text* TextChild(GameObject& parent, const std::string& name, Vector2 anchorMin,
                        Vector2 anchorMax, Vector2 pos, Vector2 size, const std::string& text,
                        int fontSize, engine::Color color, engine::TextAnchor align, bool bold) {
    return Label(*Place(parent, name, anchorMin, anchorMax, pos, size), text, fontSize, color,
                 align, bold);
}

// These colours multiply the graphic's own, so one set fits buttons of different colours: factors
// above 1 brighten and 0.8 darkens.
void StyleButton(engine::Button& button) {
    auto& c = button.colors;
    c.normalColor = {1, 1, 1, 1};
    c.highlightedColor = {1.15f, 1.15f, 1.15f, 1};
    c.selectedColor = {1.3f, 1.3f, 1.3f, 1};
    c.pressedColor = {0.8f, 0.8f, 0.8f, 1};
    c.fadeDuration = 0.08f;
}

void LinkGrid(const std::vector<std::vector<engine::Selectable*>>& rows) {
    auto at = [&](size_t row, size_t col) -> engine::Selectable* {
        if (row >= rows.size() || rows[row].empty()) return nullptr;
        // A shorter row is entered at its last item: going down from column 2 into a row of one
        // item leads to column 0.
        return rows[row][std::min(col, rows[row].size() - 1)];
    };
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            engine::Selectable* s = rows[r][c];
            // A null entry is a gap: it gets no links, and its neighbours' links towards it are
            // null too.
            if (!s) continue;
            auto& nav = s->navigation;
            nav.mode = engine::Navigation::Mode::Explicit;
            nav.selectOnLeft = c > 0 ? rows[r][c - 1] : nullptr;
            nav.selectOnRight = c + 1 < rows[r].size() ? rows[r][c + 1] : nullptr;
            nav.selectOnUp = r > 0 ? at(r - 1, c) : nullptr;
            // Past the last row the helper returns null, so the selection stops at the edge and
            // doesn't wrap round.
            nav.selectOnDown = at(r + 1, c);
        }
}

void SelectOnEnable::OnEnable() {
    auto* events = engine::EventSystem::current();
    if (!events) return;
    GameObject* selected = events->currentSelectedGameObject();
    // If this object is already selected, the earlier value is kept; otherwise OnDisable would try
    // to return to the object being disabled.
    if (selected != gameObject()) previous_ = selected;
    events->SetSelectedGameObject(gameObject());
}

void SelectOnEnable::OnDisable() {
    auto* events = engine::EventSystem::current();
    // Acts only while this object still has the selection, so a choice made elsewhere in the
    // meantime is left alone.
    if (!events || events->currentSelectedGameObject() != gameObject()) return;
    GameObject* back = previous_.get();
    // Falls back to the event system's first object when the previous one is gone or hidden. If
    // that isn't active either, the selection is cleared.
    if (!back || !back->activeInHierarchy()) back = events->firstSelectedGameObject.get();
    events->SetSelectedGameObject(back && back->activeInHierarchy() ? back : nullptr);
}

// Checks the selection each frame. The component sits on the button, not on the ring, because it
// has to keep running while the ring is inactive.
void FocusRing::LateUpdate() {
    if (!ring) return;
    auto* events = engine::EventSystem::current();
    const bool selected = events && events->currentSelectedGameObject() == gameObject();
    if (ring->activeSelf() != selected) ring->SetActive(selected);
}

void AddFocusRing(GameObject& button, Vector2 size, int radius) {
    constexpr float kGap = 5;
    // A button of 120 x 40 gets a ring of 130 x 50. The corner radius grows by the same 5, so the
    // two outlines stay parallel.
    const Vector2 ringSize{size.x + 2 * kGap, size.y + 2 * kGap};
    GameObject* ring = Place(button, "Focus", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, ringSize);
    auto* image = ring->AddComponent<engine::Image>();
    image->sprite = RoundedRingSprite(static_cast<int>(ringSize.x), static_cast<int>(ringSize.y),
                                      radius + static_cast<int>(kGap), 3);
    image->color = {1, 1, 1, 0.9f};
    image->raycastTarget = false;
    ring->SetActive(false);
    button.AddComponent<FocusRing>()->ring = ring;
}

// Only records the object and doesn't select it; SelectOnEnable::OnDisable uses it as a fallback.
// If several are enabled, the last one counts.
void FirstSelected::OnEnable() {
    if (auto* events = engine::EventSystem::current())
        events->firstSelectedGameObject = gameObject();
}

}  // namespace scenes::kitsamples
