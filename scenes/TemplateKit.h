#pragma once

// Small builders shared by the control dialogs' templates: plain sprites, anchored children,
// labels, buttons and the dialog panel, placed the way a scene author lays them out.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace scenes::kit {

inline constexpr engine::Color kPanel{0.12f, 0.13f, 0.18f, 1};
inline constexpr engine::Color kButton{0.25f, 0.45f, 0.85f, 1};
inline constexpr engine::Color kText{1, 1, 1, 1};
// Rows and header strips laid over a panel.
inline constexpr engine::Color kRow{0.18f, 0.2f, 0.28f, 1};
inline constexpr float kOpenCloseSeconds = 0.25f;

// A square texture of one colour; `circle` leaves the corners transparent.
std::shared_ptr<engine::Sprite> SolidSprite(const std::string& name, engine::Color color,
                                            int pixels = 4, float pixelsPerUnit = 100,
                                            bool circle = false);

// A child placed by its anchors inside the parent.
engine::GameObject* Child(engine::GameObject& parent, const std::string& name,
                          engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                          engine::Vector2 pos = {0, 0}, engine::Vector2 size = {0, 0});

// A frame along the edges of the object's rect: four bars `thickness` units wide, which take no
// pointer hits.
void FrameBars(engine::GameObject& root, float thickness, engine::Color color);

engine::Text* Label(engine::GameObject& obj, int fontSize, engine::TextAnchor align,
                    const std::string& text = "");
// A label whose text is a key of the main string table.
engine::Text* LocalizedLabel(engine::GameObject& obj, int fontSize, engine::TextAnchor align,
                             const std::string& key);
// A localised label shown in capitals, as dialog titles are.
engine::Text* UpperCaseLabel(engine::GameObject& obj, int fontSize, engine::TextAnchor align,
                             const std::string& key);
engine::Image* Picture(engine::GameObject& parent, const std::string& name, engine::Vector2 anchor,
                       engine::Vector2 pos, engine::Vector2 size, engine::Color color);

struct BuiltButton {
    engine::GameObject* object;
    engine::Image* image;
    engine::Button* button;
    engine::Text* label;
};
// `key` localises the label through the main string table when it starts with "_".
BuiltButton MakeButton(engine::GameObject& parent, const std::string& name, engine::Vector2 anchor,
                       engine::Vector2 pos, engine::Vector2 size, const std::string& key = "",
                       int fontSize = 24);

// A centred dialog panel (or the whole screen when size is zero) with the open and close
// states.
void Panel(engine::GameObject& root, engine::Vector2 size);

// Binds a click to a handler of the component (a callable taking it, or a member function), for
// as long as the component lives.
template <class C, class F>
void OnClick(engine::Button* button, C* component, F&& handler) {
    button->onClick.AddListener([c = engine::Ref<C>(component), h = std::forward<F>(handler)] {
        if (c) std::invoke(h, *c.get());
    });
}

}  // namespace scenes::kit
