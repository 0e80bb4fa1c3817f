/*
 * Keeps the list of enabled cameras, converts between screen and world positions, and runs image
 * effects over a finished picture. Cameras enter the list in OnEnable and leave in OnDisable, and
 * main() and allCameras() filter it at each call. The free conversion functions use the main
 * camera, or a fixed view around the origin when there is none. RenderImageEffects passes the
 * picture through the object's effects in turn, and Graphics::Blit is the copy, plain or through a
 * shader, that it falls back on.
 */
#include "engine/gfx/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/gfx/Transform.h"
#include "engine/io/Device.h"

namespace engine {

namespace {
// A stand-in for a missing main camera: the default orthographic size.
constexpr float kFallbackOrthographicSize = 5;
}  // namespace

Vector3 ScreenToWorld(Vector3 s) {
    if (auto* cam = Camera::main()) return cam->ScreenToWorldPoint(s);
    const float w = static_cast<float>(std::max(1, Screen::width()));
    const float h = static_cast<float>(std::max(1, Screen::height()));
    const float unitsPerPixel = 2 * kFallbackOrthographicSize / h;
    return {(s.x - w * 0.5f) * unitsPerPixel, (s.y - h * 0.5f) * unitsPerPixel, s.z};
}

// The inverse of ScreenToWorld, with the same fallback, so a round trip returns the starting point
// up to rounding.
Vector3 WorldToScreen(Vector3 p) {
    if (auto* cam = Camera::main()) return cam->WorldToScreenPoint(p);
    const float w = static_cast<float>(std::max(1, Screen::width()));
    const float h = static_cast<float>(std::max(1, Screen::height()));
    const float pixelsPerUnit = h / (2 * kFallbackOrthographicSize);
    return {p.x * pixelsPerUnit + w * 0.5f, p.y * pixelsPerUnit + h * 0.5f, p.z};
}

namespace {
// The enabled cameras in the order they were added to their objects (which is the order the
// world woke them in); a camera joins in OnEnable and leaves in OnDisable, which also runs
// before it is destroyed.
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// As the finders see cameras: not on hidden objects.
bool Listed(const Camera* c) {
    const GameObject* obj = c->gameObject();
    // An object that is in no scene counts as listed; only a hidden scene, or having no object,
    // excludes a camera.
    return obj && !(obj->scene() && obj->scene()->hidden());
}
}  // namespace

void Camera::OnEnable() {
    auto& list = Enabled();
    // The list stays sorted by instance id, so a camera that is switched off and on again returns
    // to its old place and not to the end. The tie-breaking in main() and allCameras() rests on
    // this order.
    auto at = std::upper_bound(
        list.begin(), list.end(), this,
        [](const Camera* a, const Camera* b) { return a->instanceId() < b->instanceId(); });
    list.insert(at, this);
}

void Camera::OnDisable() {
    std::erase(Enabled(), this);
}

Camera* Camera::main() {
    // The lowest depth among the tagged ones; the first added where depths tie.
    Camera* best = nullptr;
    // The strict comparison keeps the earlier camera on a tie: depths 1, 0, 0 pick the second.
    // With no tagged camera the result is null, which callers have to expect.
    for (Camera* c : Enabled())
        if (Listed(c) && c->gameObject()->CompareTag("MainCamera") &&
            (!best || c->depth < best->depth))
            best = c;
    return best;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Enabled())
        if (Listed(c)) out.push_back(c);
    // The sort has to be stable so that cameras of equal depth stay in the list's order.
    std::stable_sort(out.begin(), out.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Vector3 Camera::position() const {
    return gameObject() ? WorldPosition(*gameObject()) : Vector3{};
}

void Camera::SetPosition(Vector3 worldPosition) {
    if (gameObject()) SetWorldPosition(*gameObject(), worldPosition);
}

// Width and height are at least 1, so the divisions by them here never meet a zero.
int Camera::pixelWidth() const {
    return std::max(1, Screen::width());
}
int Camera::pixelHeight() const {
    return std::max(1, Screen::height());
}
float Camera::aspect() const {
    // An aspect_ of 0 means none was set and the screen's ratio applies. The point conversions
    // below work from pixel sizes and do not use this value.
    if (aspect_ > 0) return aspect_;
    return static_cast<float>(pixelWidth()) / pixelHeight();
}
void Camera::SetAspect(float value) {
    // Zero, negative and NaN values all fail the comparison and clear the override, just as
    // ResetAspect does.
    aspect_ = value > 0 ? value : 0;
}
void Camera::ResetAspect() {
    aspect_ = 0;
}

// orthographicSize is half the view's height in units. With size 5, an 800x600 screen and the
// camera at (2, 1), the centre (400, 300) gives (2, 1) and the top edge (400, 600) gives (2, 6).
// Only the camera's position enters, not its rotation; z is a distance from the camera.
Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    Vector3 pos = position();
    float unitsPerPixel = 2 * orthographicSize / pixelHeight();
    return {pos.x + (s.x - pixelWidth() * 0.5f) * unitsPerPixel,
            pos.y + (s.y - pixelHeight() * 0.5f) * unitsPerPixel, pos.z + s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
    Vector3 pos = position();
    // orthographicSize is a divisor here, so it must not be 0.
    float pixelsPerUnit = pixelHeight() / (2 * orthographicSize);
    return {(w.x - pos.x) * pixelsPerUnit + pixelWidth() * 0.5f,
            (w.y - pos.y) * pixelsPerUnit + pixelHeight() * 0.5f, w.z - pos.z};
}

// Viewport coordinates run from (0, 0) at the bottom left to (1, 1) at the top right, so (0.5,
// 0.5) lands on the camera's own x and y.
Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    return ScreenToWorldPoint({v.x * pixelWidth(), v.y * pixelHeight(), v.z});
}

namespace {
// Collects the living, enabled effects in component order, which is the order they are applied in.
// The pointers are borrowed from the object's components, so the list is built afresh for each
// use.
std::vector<ImageEffect*> EffectsOf(const GameObject* obj) {
    std::vector<ImageEffect*> out;
    if (!obj) return out;
    for (auto& c : obj->components())
        if (auto* e = dynamic_cast<ImageEffect*>(c.get()); e && c->alive() && c->enabled())
            out.push_back(e);
    return out;
}
}  // namespace

bool Camera::hasImageEffects() const {
    return !EffectsOf(gameObject()).empty();
}

void Camera::RenderImageEffects(Texture2D& source, Texture2D& destination) {
    auto effects = EffectsOf(gameObject());
    if (effects.empty()) {
        Graphics::Blit(source, destination);
        return;
    }
    // Each effect reads the previous one's output.
    Texture2D* src = &source;
    // Two buffers are enough because they take turns, so an effect never reads the texture it
    // writes. Three effects run source to temp[0], temp[0] to temp[1], temp[1] to destination. The
    // buffers end with this call, so an effect must not keep a pointer to them.
    Texture2D temp[2] = {Texture2D(source.width(), source.height()),
                         Texture2D(source.width(), source.height())};
    for (size_t i = 0; i < effects.size(); ++i) {
        Texture2D* dst = i + 1 == effects.size() ? &destination : &temp[i % 2];
        effects[i]->OnRenderImage(*src, *dst);
        src = dst;
    }
}

void Graphics::Blit(const Texture2D& source, Texture2D& destination, const Material* material) {
    if (source.destroyed() || destination.destroyed()) return;
    // The destination takes on the source's size, so a pixel (x, y) means the same place in both
    // loops below.
    if (destination.width() != source.width() || destination.height() != source.height())
        destination.Reinitialize(source.width(), source.height());
    const Shader* shader = material ? material->shader : nullptr;
    const int w = destination.width(), h = destination.height();
    // Without a shader, or with one that has no program and a white tint, shading would change
    // nothing, so the pixels are simply copied. Matching formats copy the raw bytes; others are
    // converted pixel by pixel.
    if (!shader || (!shader->hasProgram() && material->color() == Color::white())) {
        if (destination.format() == source.format()) {
            destination.rawData() = source.GetRawTextureData();
        } else {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) destination.SetPixel32(x, y, source.GetPixel32(x, y));
        }
        destination.Apply();
        return;
    }
    ShadeInput in;
    in.tint = material->color();
    in.material = material;
    in.texture = &source;
    in.targetSize = {static_cast<float>(w), static_cast<float>(h)};
    in.uvPerPixel = {1.0f / w, 1.0f / h};
    in.drawRect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            in.pixel = {static_cast<float>(x), static_cast<float>(y)};
            // The half pixel aims at pixel centres: for w = 4, u runs from 0.125 to 0.875. The
            // shader can also read the source through in.texture, so a destination that is the
            // same texture would show it pixels already shaded.
            in.uv = {(x + 0.5f) / w, (y + 0.5f) / h};
            in.texel = source.GetPixel(x, y);
            destination.SetPixel(x, y, shader->Shade(in));
        }
    destination.Apply();
}

}  // namespace engine
