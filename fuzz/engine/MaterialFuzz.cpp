// Material files ("shader", "color", "float", "texture" lines) as resources are read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/gfx/Material.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vh::fuzz::DataDir();  // a quiet log
    std::string error;
    const std::string text(vh::fuzz::Text(data, size));
    auto material = engine::Material::Parse(text, "fuzz", &error);
    if (!material) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const auto c = material->color();
    if (std::isnan(c.r) || std::isnan(c.g) || std::isnan(c.b) || std::isnan(c.a)) __builtin_trap();
    material->GetFloat("_Amount");
    return 0;
}
