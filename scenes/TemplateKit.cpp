/*
 * Builds small pieces of UI by creating game objects, placing their rects by anchors and adding
 * image, text, button and animator components. Child is the base that the bars, pictures and
 * buttons go through, while the label helpers and Panel add components to an object the caller
 * already has. The returned raw pointers let the caller adjust what was just built.
 */
#include "scenes/TemplateKit.h"

#include "engine/gfx/Texture2D.h"
#include "engine/ui/Animator.h"
#include "framework/MyLocalization.h"

namespace scenes::kit {

using engine::GameObject;
using engine::Vector2;

// Null comes back when the texture cannot be made, so callers need to allow for it. Pixels outside
// the circle are written as clear.
std::shared_ptr<engine::Sprite> SolidSprite(const std::string& name, engine::Color color,
                                            int pixels, float pixelsPerUnit, bool circle) {
    auto tex = engine::Texture2D::Create(pixels, pixels, engine::TextureFormat::RGBA32);
    if (!tex) return nullptr;
    // Pixel centres are measured from the middle of the grid against half the width squared. With
    // 4 pixels, c is 1.5 and r2 is 4: a corner gives 2.25 + 2.25 = 4.5 and is cleared, its
    // neighbour on the edge gives 2.5 and is filled.
    const float c = (pixels - 1) * 0.5f, r2 = pixels * pixels * 0.25f;
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) {
            const float dx = x - c, dy = y - c;
            const bool inside = !circle || dx * dx + dy * dy <= r2;
            tex->SetPixel(x, y, inside ? color : engine::Color::clear());
        }
    tex->Apply();
    auto sprite =
        engine::Sprite::Create(tex, {0, 0, static_cast<float>(pixels), static_cast<float>(pixels)},
                               {0.5f, 0.5f}, pixelsPerUnit);
    if (sprite) sprite->name = name;
    return sprite;
}

// With equal anchors `size` is the child's own size. With anchors apart it is added to the span
// between them, so the default zero fills that span exactly.
GameObject* Child(GameObject& parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                  Vector2 pos, Vector2 size) {
    GameObject* obj = GameObject::Create(name, &parent);
    auto& r = obj->rect();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return obj;
}

void FrameBars(GameObject& root, float thickness, engine::Color color) {
    struct Bar {
        const char* name;
        Vector2 min, max, position, size;
    };
    const float t = thickness;
    // Offsets of half the thickness keep the bars inside the rect: at thickness 8 the top bar's
    // centre lies 4 units below the upper edge.
    const Bar bars[] = {
        {"Top", {0, 1}, {1, 1}, {0, -t / 2}, {0, t}},
        {"Bottom", {0, 0}, {1, 0}, {0, t / 2}, {0, t}},
        {"Left", {0, 0}, {0, 1}, {t / 2, 0}, {t, 0}},
        {"Right", {1, 0}, {1, 1}, {-t / 2, 0}, {t, 0}},
    };
    for (const Bar& b : bars) {
        auto* image =
            Child(root, b.name, b.min, b.max, b.position, b.size)->AddComponent<engine::Image>();
        image->color = color;
        image->raycastTarget = false;
    }
}

engine::Text* Label(GameObject& obj, int fontSize, engine::TextAnchor align,
                    const std::string& text) {
    auto* t = obj.AddComponent<engine::Text>();
    t->fontSize = fontSize;
    t->alignment = align;
    t->color = kText;
    t->raycastTarget = false;
    t->text = text;
    return t;
}

// The key itself is set as the text before MyLocalization joins it on the same object.
engine::Text* LocalizedLabel(GameObject& obj, int fontSize, engine::TextAnchor align,
                             const std::string& key) {
    engine::Text* t = Label(obj, fontSize, align, key);
    obj.AddComponent<MyLocalization>();
    return t;
}

engine::Text* UpperCaseLabel(GameObject& obj, int fontSize, engine::TextAnchor align,
                             const std::string& key) {
    engine::Text* t = Label(obj, fontSize, align, key);
    obj.AddComponent<MyLocalization>()->typeText = TypeText::Upper;
    return t;
}

engine::Image* Picture(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 pos,
                       Vector2 size, engine::Color color) {
    GameObject* obj = Child(parent, name, anchor, anchor, pos, size);
    auto* image = obj->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = false;
    return image;
}

// The button's own image keeps its default raycastTarget, while the label over it has its own
// turned off and so does not take the click.
BuiltButton MakeButton(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 pos,
                       Vector2 size, const std::string& key, int fontSize) {
    GameObject* obj = Child(parent, name, anchor, anchor, pos, size);
    auto* image = obj->AddComponent<engine::Image>();
    image->color = kButton;
    auto* button = obj->AddComponent<engine::Button>();
    GameObject* labelObj = Child(*obj, "Label", {0, 0}, {1, 1});
    // The empty check comes before key[0] is read. A key such as "_ok" is localised, while "OK" is
    // shown as written.
    engine::Text* label =
        !key.empty() && key[0] == '_'
            ? LocalizedLabel(*labelObj, fontSize, engine::TextAnchor::MiddleCenter, key)
            : Label(*labelObj, fontSize, engine::TextAnchor::MiddleCenter, key);
    return {obj, image, button, label};
}

void Panel(GameObject& root, Vector2 size) {
    auto& r = root.rect();
    // One dimension at or below zero is enough for the full-screen form, which gets no background
    // image; {600, 0} stretches too.
    if (size.x <= 0 || size.y <= 0) {
        r.Stretch();
    } else {
        r.anchorMin = r.anchorMax = {0.5f, 0.5f};
        r.sizeDelta = size;
        root.AddComponent<engine::Image>()->color = kPanel;
    }
    root.AddComponent<engine::Animator>()->AddDialogStates(kOpenCloseSeconds);
}

}  // namespace scenes::kit
