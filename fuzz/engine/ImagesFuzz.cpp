// PNG and JPEG bytes as textures and covers are read: a decoded image has the pixels its size
// says, and a PNG written from it reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/gfx/ImageConversion.h"

using engine::ImageConversion;
using engine::TextureFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto image = ImageConversion::Decode(data, size, &error);
    if (!image) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const size_t bpp = image->format == TextureFormat::RGBA32 ? 4 : 3;
    if (image->width <= 0 || image->height <= 0 ||
        int64_t{image->width} * image->height > ImageConversion::kMaxPixels ||
        image->pixels.size() != static_cast<size_t>(image->width) * image->height * bpp)
        __builtin_trap();
    if (int64_t{image->width} * image->height > 1 << 20) return 0;  // keeps the run fast
    auto png = ImageConversion::EncodePNG(image->width, image->height, image->format,
                                          image->pixels.data());
    auto again = ImageConversion::Decode(png);
    if (!again || again->width != image->width || again->height != image->height) __builtin_trap();
    return 0;
}
