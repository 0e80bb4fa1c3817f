#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Material;
class Texture2D;

// What a pixel program sees for one destination pixel.
struct ShadeInput {
    Color texel;                         // the main texture's sample (white without texture)
    Color tint;                          // vertex or graphic colour
    Vector2 uv;                          // main texture coordinates
    Vector2 pixel;                       // destination pixel, lower-left origin
    Vector2 targetSize;                  // destination size in pixels
    Vector2 uvPerPixel;                  // UV step between neighbouring destination pixels
    Rect drawRect;                       // destination rectangle of what is drawn, in pixels
    const Material* material = nullptr;  // for the material's named properties
    const Texture2D* texture = nullptr;  // the main texture, when there is one
};
using PixelProgram = std::function<Color(const ShadeInput&)>;

// Shaders are names in a process-wide registry. A renderer attaches pixel programs to them;
// a shader without a program draws texel x tint. Registered shaders live for the process.
class Shader {
public:
    // Null for a name never registered.
    static Shader* Find(const std::string& name);
    // The shader of that name, registered now when new.
    static Shader* Register(const std::string& name);
    static std::vector<std::string> Names();

    const std::string& name() const { return name_; }
    void SetProgram(PixelProgram program) { program_ = std::move(program); }
    const PixelProgram& program() const { return program_; }
    bool hasProgram() const { return static_cast<bool>(program_); }
    // Runs the program, or texel x tint without one.
    Color Shade(const ShadeInput& in) const;

    explicit Shader(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
    PixelProgram program_;
};

// Names registered from the start.
namespace Shaders {
inline constexpr const char* kUIDefault = "UI/Default";
inline constexpr const char* kSpritesDefault = "Sprites/Default";
inline constexpr const char* kUnlitTexture = "Unlit/Texture";
inline constexpr const char* kUIGrayscale = "UI/Grayscale";  // luma of texel x tint, alpha kept
inline constexpr const char* kCRTSimple = "Custom/CRTSimple";
}  // namespace Shaders

}  // namespace engine
