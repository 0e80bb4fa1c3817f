/*
 * Computes the colours of the screen shaders and looks the shaders up for callers. The scanline
 * and CRT effects start from texel x tint and scale red, green and blue, leaving alpha alone. The
 * pixel-perfect names share the plain functions, so Runs, which compares functions, cannot tell
 * such a pair apart, while SnapsToPixels goes by name.
 */
#include "engine/gfx/ScreenShaders.h"

#include <cmath>

#include "engine/gfx/Texture2D.h"

namespace engine {
namespace ScreenShaders {

namespace {

Color Normal(const ShadeInput& in) {
    return {in.texel.r * in.tint.r, in.texel.g * in.tint.g, in.texel.b * in.tint.b,
            in.texel.a * in.tint.a};
}

Color Scanlines(const ShadeInput& in) {
    Color c = Normal(in);
    // On 4 rows, v = 0.55 gives 2.2 rows; the fraction 0.2 is below 0.35, so the factor is 0.55.
    float k = in.texture ? ScanlineFactor(in.uv.y, in.texture->height()) : 1.0f;
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Color Crt(const ShadeInput& in) {
    Color c = Normal(in);
    float k = (static_cast<int>(in.pixel.y) & 1) ? kCrtRowLevel : 1.0f;
    if (in.targetSize.x > 0 && in.targetSize.y > 0) {
        float dx = (in.pixel.x + 0.5f) / in.targetSize.x * 2 - 1;
        float dy = (in.pixel.y + 0.5f) / in.targetSize.y * 2 - 1;
        // dx and dy run from -1 to 1 across the target: the factor is 1 in the centre and about 1
        // - 0.3 * 0.5 * 2 = 0.7 in a corner.
        k *= 1 - kCrtVignette * 0.5f * (dx * dx + dy * dy);
    }
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

const std::vector<std::pair<std::string, ProgramFn>>& Programs() {
    static const std::vector<std::pair<std::string, ProgramFn>> programs = {
        {kNormal, &Normal},       {kNormalPixelPerfect, &Normal},
        {kScanlines, &Scanlines}, {kScanlinesPixelPerfect, &Scanlines},
        {kCRTSimple, &Crt},
    };
    return programs;
}

ProgramFn NormalProgram() {
    return &Normal;
}
ProgramFn ScanlinesProgram() {
    return &Scanlines;
}

std::vector<Shader*> List() {
    return {Shader::Find(kNormal), Shader::Find(kNormalPixelPerfect), Shader::Find(kScanlines),
            Shader::Find(kScanlinesPixelPerfect)};
}

bool Runs(const Shader* shader, ProgramFn program) {
    if (!shader || !shader->hasProgram()) return false;
    // target gives null unless the stored callable is exactly a ProgramFn, so a lambda set as the
    // program counts as replaced.
    const ProgramFn* target = shader->program().target<ProgramFn>();
    return target && *target == program;
}

bool SnapsToPixels(const Shader* shader) {
    if (!shader) return false;
    return shader->name() == kNormalPixelPerfect || shader->name() == kScanlinesPixelPerfect;
}

}  // namespace ScreenShaders
}  // namespace engine
