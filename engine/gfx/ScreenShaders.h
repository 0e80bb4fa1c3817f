#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gfx/Shader.h"

namespace engine {

// The shaders of the game screen image, registered (with their pixel programs) from the start.
// The screen filter picks one of the first four by index; sampling (point or bilinear) comes
// from the screen texture's filterMode, which the filter sets alongside.
//
//   0 "Custom/ScreenNormal"              texel x tint.
//   1 "Custom/ScreenNormalPixelPerfect"  the same, with the picture's corners snapped to whole
//                                        screen pixels, so an integer scale gives every texel
//                                        exactly k x k pixels.
//   2 "Custom/Scanlines"                 texel x tint, the lower kScanlineShare of every texture
//                                        row darkened to kScanlineLevel (a dark line between
//                                        the picture's rows).
//   3 "Custom/ScanlinesPixelPerfect"     scanlines with the corners snapped as in 1.
//
// "Custom/CRTSimple" (the camera CRT effect): texel x tint, every other screen row at
// kCrtRowLevel and a soft darkening towards the corners.
//
// The software renderer draws these with its own row kernels while a shader still runs the
// program given here; the programs are the reference and serve every other caller (Blit).
namespace ScreenShaders {
inline constexpr const char* kNormal = "Custom/ScreenNormal";
inline constexpr const char* kNormalPixelPerfect = "Custom/ScreenNormalPixelPerfect";
inline constexpr const char* kScanlines = "Custom/Scanlines";
inline constexpr const char* kScanlinesPixelPerfect = "Custom/ScanlinesPixelPerfect";
inline constexpr const char* kCRTSimple = "Custom/CRTSimple";

inline constexpr float kScanlineShare = 0.35f;
inline constexpr float kScanlineLevel = 0.55f;
inline constexpr float kCrtRowLevel = 0.8f;
inline constexpr float kCrtVignette = 0.3f;

// The four screen shaders in the order the screen filter's list holds them.
std::vector<Shader*> List();

// Brightness of a scanline shader at texture coordinate v on a texture `height` rows high.
inline float ScanlineFactor(float v, int height) {
    float rows = v * static_cast<float>(height);
    float f = rows - std::floor(rows);
    return f < kScanlineShare ? kScanlineLevel : 1.0f;
}

// The pixel programs by shader name (used when the shader registry starts).
using ProgramFn = Color (*)(const ShadeInput&);
const std::vector<std::pair<std::string, ProgramFn>>& Programs();
ProgramFn NormalProgram();
ProgramFn ScanlinesProgram();
// Whether `shader` runs `program` unchanged (no one has replaced it).
bool Runs(const Shader* shader, ProgramFn program);
// Whether the shader snaps the picture's corners to whole pixels (the pixel-perfect pair).
bool SnapsToPixels(const Shader* shader);

}  // namespace ScreenShaders

}  // namespace engine
