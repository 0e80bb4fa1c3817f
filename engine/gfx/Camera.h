#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

// A camera's post effect: a component on the camera's object that turns each rendered frame
// (source) into the picture shown (destination).
class ImageEffect {
public:
    virtual ~ImageEffect() = default;
    virtual void OnRenderImage(Texture2D& source, Texture2D& destination) = 0;
};

// An orthographic camera looking down -z at its object's world position; its view is
// 2 x orthographicSize units high and spans the screen (engine::Screen).
class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;  // cameras draw in rising depth

    // The first active, enabled camera tagged "MainCamera", else null. Both read the
    // cameras enabled now (kept as they are enabled, disabled and destroyed; main thread), so
    // their cost does not grow with the world.
    static Camera* main();
    // Active, enabled cameras in rising depth (ties in the order they were added).
    static std::vector<Camera*> allCameras();

    // The camera's world position: its object's (the origin without an object).
    Vector3 position() const;
    void SetPosition(Vector3 worldPosition);

    int pixelWidth() const;
    int pixelHeight() const;
    // Width over height: the screen's, unless set (until ResetAspect).
    float aspect() const;
    void SetAspect(float value);
    void ResetAspect();
    // Screen pixels (lower-left origin); z is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;

    // Runs the enabled image effects of the camera's object in component order over a frame;
    // with none, copies the source. The renderer calls it once per rendered frame.
    void RenderImageEffects(Texture2D& source, Texture2D& destination);
    bool hasImageEffects() const;

    void OnEnable() final;
    void OnDisable() final;

private:
    float aspect_ = 0;  // 0: follow the screen
};

// Screen pixels (lower-left origin) to the main camera's world and back; without a main camera,
// as a camera of orthographic size 5 centred on the origin maps them.
Vector3 ScreenToWorld(Vector3 screen);
Vector3 WorldToScreen(Vector3 world);

class Graphics {
public:
    // Copies source into destination (resized to the source when sizes differ), through the
    // material's shader when given; the material's "_MainTex" reads as the source.
    static void Blit(const Texture2D& source, Texture2D& destination,
                     const Material* material = nullptr);
};

}  // namespace engine
