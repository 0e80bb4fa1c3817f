/*
 * Draws on-screen controls with world sprite renderers while their UI rectangles stay in charge of
 * layout and touches. Create builds an object carrying the rectangle and a child carrying the
 * picture; the fit component on the child measures the rectangle through the camera, then scales
 * and moves the sprite to cover it. Sprite changes reach the renderer first and refit afterwards,
 * since another sprite may have other bounds. References to the created objects are checked before
 * use, so calls made before Create leave the screen alone.
 */
#include "input/SpritesRender.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Transform.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace {

// The camera that draws world sprites: the main one, else the first.
engine::Camera* SpriteCamera() {
    if (engine::Camera* cam = engine::Camera::main()) return cam;
    auto all = engine::Camera::allCameras();
    return all.empty() ? nullptr : all.front();
}

}  // namespace

// ---- SpriteRectFit

void SpriteRectFit::Fit() {
    engine::GameObject* visual = gameObject();
    engine::GameObject* target = visual ? visual->parent() : nullptr;
    auto* renderer = GetComponent<engine::SpriteRenderer>();
    engine::Camera* cam = SpriteCamera();
    // With any piece missing the picture keeps its last placement; a later call tries again.
    if (!target || !renderer || !renderer->sprite || !cam) return;
    const engine::Bounds bounds = renderer->sprite->bounds();
    const engine::Vector3 spriteSize = bounds.size();
    // Written as negated comparisons so that NaN is turned away along with zero, either of which
    // would spoil the divisions below.
    if (!(spriteSize.x > 0) || !(spriteSize.y > 0)) return;

    // The rectangle's corners, from the screen through the camera into the parent's own units
    // (which carry the control's place and scale).
    const engine::Rect r = engine::RectLayout::ScreenRect(*target);
    // Distance along z from camera to parent, needed to turn screen points into world points: a
    // parent at z 0 and a camera at z -10 give 10.
    const float depth =
        engine::WorldPosition(*target).z - engine::WorldPosition(*cam->gameObject()).z;
    const engine::Vector3 lo =
        engine::InverseTransformPoint(*target, cam->ScreenToWorldPoint({r.x, r.y, depth}));
    const engine::Vector3 hi = engine::InverseTransformPoint(
        *target, cam->ScreenToWorldPoint({r.xMax(), r.yMax(), depth}));

    // Parent units per sprite unit. A rectangle from -50 to 50 and a sprite 2 units wide give 100
    // / 2 = 50; if the bounds' centre is at 0.5, the position below becomes 0 - 0.5 * 50 = -25,
    // which centres the picture again.
    const float sx = (hi.x - lo.x) / spriteSize.x;
    const float sy = (hi.y - lo.y) / spriteSize.y;
    auto& rt = visual->rect();
    rt.localScale = {sx, sy, 1};
    // The sprite's bounds sit around its pivot: put their centre on the rectangle's.
    rt.SetLocalPosition(
        {(lo.x + hi.x) / 2 - bounds.center.x * sx, (lo.y + hi.y) / 2 - bounds.center.y * sy, 0});
}

std::shared_ptr<engine::Sprite> SpriteSizedTo(const std::shared_ptr<engine::Sprite>& sprite,
                                              float units) {
    // Nothing to divide by when `units` is zero, negative or NaN, so the input comes back as it
    // is.
    if (!sprite || !(units > 0)) return sprite;
    const engine::Rect r = sprite->rect();
    const float longer = std::max(r.width, r.height);
    // The last argument is pixels per unit: a 200 by 100 sprite with `units` 4 gets 200 / 4 = 50
    // and so measures 4 by 2 units, its proportions kept.
    auto sized =
        engine::Sprite::Create(sprite->texture(), r, sprite->normalizedPivot(), longer / units);
    if (!sized) return sprite;
    sized->name = sprite->name;
    return sized;
}

// ---- SpritesRender

std::shared_ptr<engine::Material> SpritesRender::spriteRendererMaterial() {
    // Lives until the program ends, and a change made to it shows on every visual that uses it.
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
    obj->AddComponent<engine::Text>();  // gives the visual its rectangle
    obj->rect().sizeDelta = _size;
    // The picture on a child, so that fitting it to the rectangle leaves the rectangle (and
    // with it the hit test) as the layout sets it.
    auto* picture = engine::GameObject::Create("Sprite", obj);
    auto* renderer = picture->AddComponent<engine::SpriteRenderer>();
    renderer->sprite = _idleSprite;
    renderer->sortingOrder = sortingOrder;
    renderer->material = spriteRendererMaterial();
    renderer->color = _idleColor;
    // Must sit on the same object as the renderer, because Fit looks the renderer up there and
    // takes that object's parent as the rectangle.
    _fit = picture->AddComponent<SpriteRectFit>();
    _spriteObject = obj;
    _spriteRenderer = renderer;
    _ready = true;
    Refit();
}

void SpritesRender::Refit() {
    if (auto* fit = _fit.get()) fit->Fit();
}

void SpritesRender::Show(const SpritePtr& sprite, engine::Color color) {
    if (auto* r = _spriteRenderer.get()) {
        r->sprite = sprite;
        r->color = color;
    }
    Refit();
}

void SpritesRender::UpdateState(State state) {
    // Leaving early on an unchanged state also protects the d-pad: a repeated Pressed does not put
    // the plain pressed sprite over the direction sprite.
    if (!_ready || state == _currentState) return;
    _currentState = state;
    if (state == State::Pressed)
        Show(_pressedSprite, _pressedColor);
    else
        Show(_idleSprite, _idleColor);
}

void SpritesRender::UpdateDpadSprites(float x, float y) {
    if (!_ready || _currentState != State::Pressed) return;
    // The casts drop fractions, so 0.9 counts as 0. Right (1, 0) gives 5 and up (0, -1) gives 1,
    // so y grows downwards. Keep both within -1 to 1: (2, 0) would give 6, a sprite of the next
    // row.
    int index = static_cast<int>(x) + 3 * static_cast<int>(y) + 4;
    if (index < 0 || index >= static_cast<int>(_dPadStateSprite.size())) return;
    // An empty slot leaves the current picture in place.
    if (!_dPadStateSprite[index]) return;
    if (auto* r = _spriteRenderer.get()) r->sprite = _dPadStateSprite[index];
    Refit();
}

void SpritesRender::SetIdleSprite(SpritePtr sprite) {
    _idleSprite = std::move(sprite);
    // Goes to the renderer whatever the current state is.
    if (auto* r = _spriteRenderer.get()) r->sprite = _idleSprite;
    Refit();
}

void SpritesRender::SetScale(float s) {
    _scale = s;
    // Takes effect only after Create, which itself sets the scale to one.
    if (auto* o = _spriteObject.get()) o->rect().localScale = {s, s, s};
    Refit();
}

void SpritesRender::SetIdleColor(engine::Color c) {
    _idleColor = c;
    // No refit here, since colour does not change the sprite's bounds.
    if (auto* r = _spriteRenderer.get()) r->color = c;
}

float SpritesRender::CircleRadius() const {
    auto* o = _spriteObject.get();
    // Measured on the screen, so it follows the scale; the height plays no part.
    return o ? engine::RectLayout::ScreenRect(*o).width / 2 : 0.0f;
}

void SpritesRender::SetLocalPosition(engine::Vector3 p) {
    if (auto* o = _spriteObject.get()) o->rect().SetLocalPosition(p);
    Refit();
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
