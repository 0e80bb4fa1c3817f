#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Material;
class Sprite;
class SpriteRenderer;
}  // namespace engine

// Keeps the sprite renderer of its object stretched over the parent's UI rectangle, as the
// camera that draws world sprites shows it: the sprite's own size (pixels per unit) and the
// camera's scale do not matter, so the picture always covers the rectangle that takes the
// touches. Refitted after every frame's updates and whenever Fit() is called.
class SpriteRectFit : public engine::Component {
public:
    void LateUpdate() override { Fit(); }
    void Fit();
};

// The same picture as `sprite` at the pixels per unit that make its longer side `units` long
// (the sprite itself when that cannot be made, null for null).
std::shared_ptr<engine::Sprite> SpriteSizedTo(const std::shared_ptr<engine::Sprite>& sprite,
                                              float units);

// One visual of an on-screen control: a child object with an empty UI label that gives it a
// rectangle of `_size` (which also takes the pointer hits), and under it the object "Sprite"
// whose sprite renderer shows the idle or pressed sprite (or, for the d-pad, one of nine
// direction sprites) stretched over that rectangle.
class SpritesRender {
public:
    enum class State { Idle = 0, Pressed = 1 };
    using SpritePtr = std::shared_ptr<engine::Sprite>;

    // Sprites and look, as the control's template sets them.
    SpritePtr _idleSprite;
    SpritePtr _pressedSprite;
    // Reading order: 0 up-left, 1 up, 2 up-right, 3 left, 4 centre, 5 right, 6 down-left,
    // 7 down, 8 down-right.
    std::array<SpritePtr, 9> _dPadStateSprite{};
    engine::Vector2 _size{100, 100};
    engine::Color _idleColor{1, 1, 1, 1};
    engine::Color _pressedColor{1, 1, 1, 0.5f};

    // Creates the visual under `parent` at local position zero and scale one.
    void Create(const std::string& objectName, engine::GameObject* parent, int sortingOrder);
    bool ready() const { return _ready; }
    State currentState() const { return _currentState; }

    void UpdateState(State state);
    // While pressed: the direction sprite at (int)x + 3 * (int)y + 4, when the list has one.
    void UpdateDpadSprites(float x, float y);

    const SpritePtr& IdleSprite() const { return _idleSprite; }
    void SetIdleSprite(SpritePtr sprite);  // shown at once
    const SpritePtr& PressedSprite() const { return _pressedSprite; }
    void SetPressedSprite(SpritePtr sprite) { _pressedSprite = std::move(sprite); }
    const std::array<SpritePtr, 9>& StateSprites() const { return _dPadStateSprite; }
    void SetStateSprites(const std::array<SpritePtr, 9>& sprites) { _dPadStateSprite = sprites; }
    float Scale() const { return _scale; }
    void SetScale(float s);
    engine::Color IdleColor() const { return _idleColor; }
    void SetIdleColor(engine::Color c);  // applied at once
    engine::Color PressColor() const { return _pressedColor; }
    void SetPressColor(engine::Color c) { _pressedColor = c; }
    // Half the width of the visual's rectangle on the screen (0 before Create).
    float CircleRadius() const;
    void SetLocalPosition(engine::Vector3 p);
    engine::Vector3 LocalPosition() const;
    // The visual's centre on the screen.
    engine::Vector3 WordPointPosition() const;

    // The object with the rectangle (named as given to Create), and the renderer on its child.
    engine::GameObject* spriteObject() const { return _spriteObject.get(); }
    engine::SpriteRenderer* spriteRenderer() const { return _spriteRenderer.get(); }

    // Shared by every visual: built on first use from the default sprite shader, pixel snap on.
    static std::shared_ptr<engine::Material> spriteRendererMaterial();
    static constexpr const char* spriteRendererPixelSnapId = "PixelSnap";

private:
    void Show(const SpritePtr& sprite, engine::Color color);
    void Refit();

    engine::Ref<engine::GameObject> _spriteObject;
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;
    engine::Ref<SpriteRectFit> _fit;
    bool _ready = false;
    State _currentState = State::Idle;
    float _scale = 1;
};
