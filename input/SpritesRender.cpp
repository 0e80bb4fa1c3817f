#include "input/SpritesRender.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

std::shared_ptr<engine::Material> SpritesRender::spriteRendererMaterial() {
    static std::shared_ptr<engine::Material> material;
    if (!material) {
        material = engine::Material::Create(engine::Shader::Find("Sprites/Default"));
        material->SetFloat(spriteRendererPixelSnapId, 1);
    }
    return material;
}

void SpritesRender::Create(const std::string& objectName, engine::GameObject* parent,
                           int sortingOrder) {
    auto* obj = engine::GameObject::Create(objectName, parent);
    obj->rect().SetLocalPosition({0, 0, 0});
    obj->rect().localScale = {1, 1, 1};
    auto* renderer = obj->AddComponent<engine::SpriteRenderer>();
    renderer->sprite = _idleSprite;
    renderer->sortingOrder = sortingOrder;
    renderer->material = spriteRendererMaterial();
    renderer->color = _idleColor;
    obj->AddComponent<engine::Text>();  // gives the visual its rectangle
    obj->rect().sizeDelta = _size;
    _spriteObject = obj;
    _spriteRenderer = renderer;
    _ready = true;
}

void SpritesRender::Show(const SpritePtr& sprite, engine::Color color) {
    if (auto* r = _spriteRenderer.get()) {
        r->sprite = sprite;
        r->color = color;
    }
}

void SpritesRender::UpdateState(State state) {
    if (!_ready || state == _currentState) return;
    _currentState = state;
    if (state == State::Pressed)
        Show(_pressedSprite, _pressedColor);
    else
        Show(_idleSprite, _idleColor);
}

void SpritesRender::UpdateDpadSprites(float x, float y) {
    if (!_ready || _currentState != State::Pressed) return;
    int index = static_cast<int>(x) + 3 * static_cast<int>(y) + 4;
    if (index < 0 || index >= static_cast<int>(_dPadStateSprite.size())) return;
    if (_dPadStateSprite[index])
        if (auto* r = _spriteRenderer.get()) r->sprite = _dPadStateSprite[index];
}

void SpritesRender::SetIdleSprite(SpritePtr sprite) {
    _idleSprite = std::move(sprite);
    if (auto* r = _spriteRenderer.get()) r->sprite = _idleSprite;
}

void SpritesRender::SetScale(float s) {
    _scale = s;
    if (auto* o = _spriteObject.get()) o->rect().localScale = {s, s, s};
}

void SpritesRender::SetIdleColor(engine::Color c) {
    _idleColor = c;
    if (auto* r = _spriteRenderer.get()) r->color = c;
}

float SpritesRender::CircleRadius() const {
    auto* o = _spriteObject.get();
    return o ? engine::RectLayout::ScreenRect(*o).width / 2 : 0.0f;
}

void SpritesRender::SetLocalPosition(engine::Vector3 p) {
    if (auto* o = _spriteObject.get()) o->rect().SetLocalPosition(p);
}

engine::Vector3 SpritesRender::LocalPosition() const {
    auto* o = _spriteObject.get();
    return o ? o->rect().localPosition() : engine::Vector3{};
}

engine::Vector3 SpritesRender::WordPointPosition() const {
    auto* o = _spriteObject.get();
    if (!o) return {};
    return engine::Vector3(engine::RectLayout::ScreenRect(*o).center());
}
