#pragma once

// The look of the UI kit's sample screens: a dark palette, anti-aliased rounded panels and
// round sprites, labels and buttons whose first child "Text" holds the label, and the two
// small components that make the samples usable from a keyboard.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace scenes::kitsamples {

namespace palette {
inline constexpr engine::Color kBackdropTop{0.047f, 0.063f, 0.106f, 1};
inline constexpr engine::Color kBackdropBottom{0.102f, 0.133f, 0.208f, 1};
inline constexpr engine::Color kBar{0.075f, 0.094f, 0.141f, 0.97f};
inline constexpr engine::Color kCard{0.118f, 0.149f, 0.216f, 1};
inline constexpr engine::Color kCardRaised{0.153f, 0.188f, 0.267f, 1};
inline constexpr engine::Color kWell{0.078f, 0.098f, 0.149f, 1};
inline constexpr engine::Color kLine{0.216f, 0.259f, 0.353f, 1};
inline constexpr engine::Color kText{0.949f, 0.961f, 0.980f, 1};
inline constexpr engine::Color kMuted{0.604f, 0.655f, 0.741f, 1};
inline constexpr engine::Color kAccent{0.357f, 0.549f, 1.0f, 1};
inline constexpr engine::Color kTeal{0.180f, 0.769f, 0.714f, 1};
inline constexpr engine::Color kAmber{1.0f, 0.702f, 0.278f, 1};
inline constexpr engine::Color kRose{1.0f, 0.420f, 0.545f, 1};
inline constexpr engine::Color kViolet{0.608f, 0.482f, 1.0f, 1};
inline constexpr engine::Color kButton{0.204f, 0.251f, 0.357f, 1};
inline constexpr engine::Color kDim{0.02f, 0.027f, 0.047f, 0.62f};
}  // namespace palette

// White sprites (tinted by the image colour), made once per size.
std::shared_ptr<engine::Sprite> RoundedSprite(int width, int height, int radius);
std::shared_ptr<engine::Sprite> CircleSprite(int diameter);
// The outline of a rounded rectangle.
std::shared_ptr<engine::Sprite> RoundedRingSprite(int width, int height, int radius, int thickness);
std::shared_ptr<engine::Sprite> RingSprite(int diameter, int thickness);
// A round glow that fades out from its centre.
std::shared_ptr<engine::Sprite> GlowSprite(int diameter);
// Top colour to bottom colour.
std::shared_ptr<engine::Sprite> GradientSprite(engine::Color top, engine::Color bottom);

// A child placed by anchors (pivot in the middle).
engine::GameObject* Place(engine::GameObject& parent, const std::string& name,
                          engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                          engine::Vector2 pos = {0, 0}, engine::Vector2 size = {0, 0});
// A plain or rounded box (radius 0: square corners) that takes no pointer hits.
engine::Image* Box(engine::GameObject& parent, const std::string& name, engine::Vector2 anchor,
                   engine::Vector2 pos, engine::Vector2 size, engine::Color color, int radius = 0);
// Fills an object with a rounded box of its own size.
engine::Image* Fill(engine::GameObject& obj, engine::Vector2 size, engine::Color color, int radius);
engine::Text* Label(engine::GameObject& obj, const std::string& text, int size,
                    engine::Color color = palette::kText,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter, bool bold = false);
// A label on a new child spanning the given anchors.
engine::Text* TextChild(engine::GameObject& parent, const std::string& name,
                        engine::Vector2 anchorMin, engine::Vector2 anchorMax, engine::Vector2 pos,
                        engine::Vector2 size, const std::string& text, int fontSize,
                        engine::Color color = palette::kText,
                        engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                        bool bold = false);

// A rounded button whose first child "Text" is its label. Its colour brightens when selected
// or pointed at, so a keyboard user sees where the selection is.
template <class B = engine::Button>
B* MakeButton(engine::GameObject& parent, const std::string& name, engine::Vector2 anchor,
              engine::Vector2 pos, engine::Vector2 size, const std::string& label,
              engine::Color color = palette::kButton, int fontSize = 22);
void StyleButton(engine::Button& button);

// Explicit keyboard navigation along a row (left and right) and between rows (up and down:
// the entry of the same index, else the last one), so the arrow keys stay inside one screen.
void LinkGrid(const std::vector<std::vector<engine::Selectable*>>& rows);

// Selects its object when it is enabled; when it is disabled while still selected, gives the
// selection back to what was selected before, else to the event system's first selection.
class SelectOnEnable : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::GameObject> previous_;
};

// Shows a ring around its button while the button is the selected object.
class FocusRing : public engine::Component {
public:
    engine::Ref<engine::GameObject> ring;
    void LateUpdate() override;
};
// Adds the ring (hidden) to a button of that size.
void AddFocusRing(engine::GameObject& button, engine::Vector2 size, int radius);

// Makes its object the event system's first selection (what an arrow key selects when nothing
// is) while it is enabled.
class FirstSelected : public engine::Component {
public:
    void OnEnable() override;
};

// ---- template implementation

template <class B>
B* MakeButton(engine::GameObject& parent, const std::string& name, engine::Vector2 anchor,
              engine::Vector2 pos, engine::Vector2 size, const std::string& label,
              engine::Color color, int fontSize) {
    engine::GameObject* obj = Place(parent, name, anchor, anchor, pos, size);
    Fill(*obj, size, color, static_cast<int>(std::min(size.y * 0.5f, 14.0f)))->raycastTarget = true;
    engine::GameObject* text = Place(*obj, "Text", {0, 0}, {1, 1}, {0, 0}, {-16, 0});
    Label(*text, label, fontSize, palette::kText, engine::TextAnchor::MiddleCenter, true);
    B* button = obj->AddComponent<B>();
    StyleButton(*button);
    AddFocusRing(*obj, size, static_cast<int>(std::min(size.y * 0.5f, 14.0f)));
    return button;
}

}  // namespace scenes::kitsamples
