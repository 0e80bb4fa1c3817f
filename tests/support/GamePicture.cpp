/*
 * Decodes a screenshot and classifies each pixel by colour, counting blue ones and averaging the x
 * of green ones.
 */
#include "tests/support/GamePicture.h"

#include <cstdint>

#include "engine/gfx/ImageConversion.h"
#include "engine/io/Files.h"

namespace vh::test {

GamePicture LookAtGame(const std::string& png) {
    GamePicture pic;
    auto bytes = engine::Files::ReadAll(png);
    auto img = bytes ? engine::ImageConversion::Decode(*bytes) : std::nullopt;
    if (!img) return pic;
    pic.width = img->width;
    pic.height = img->height;
    const int bpp = img->format == engine::TextureFormat::RGBA32 ? 4 : 3;
    double sx = 0;
    int n = 0;
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const uint8_t* p = &img->pixels[(static_cast<size_t>(y) * img->width + x) * bpp];
            const int r = p[0], g = p[1], b = p[2];
            // Blue must beat red by more than 40, and green must exceed red.
            if (b > 150 && b > r + 40 && g > r) ++pic.skyPixels;
            // Rows are stored bottom-up: the band is the middle of the picture.
            const bool band = y > img->height * 0.2 && y < img->height * 0.8;
            if (band && g > 120 && g > r + 40 && g > b + 40) {
                // Uses the pixel's centre: columns 10 and 11 average to 11.0.
                sx += x + 0.5;
                ++n;
            }
        }
    // Fewer than 50 green pixels count as stray, and playerX stays empty.
    if (n >= 50) pic.playerX = static_cast<float>(sx / n);
    return pic;
}

}  // namespace vh::test
