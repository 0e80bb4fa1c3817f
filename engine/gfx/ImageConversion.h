#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/Texture2D.h"

namespace engine {

// A decoded image: rows from the bottom up, as textures keep them.
struct DecodedImage {
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::RGBA32;
    std::vector<uint8_t> pixels;
};

// PNG (libpng's simplified API) and JPEG (libjpeg) decoding, PNG encoding. A bad or truncated
// file is reported through the result; nothing here exits or throws. Safe on any thread.
class ImageConversion {
public:
    // Images above this many pixels (or kMaxSize a side) are refused before decoding.
    static constexpr int64_t kMaxPixels = 32LL * 1024 * 1024;

    // PNG gives RGBA32, JPEG RGB24. `error` receives the reason of a failure.
    static std::optional<DecodedImage> Decode(const uint8_t* data, size_t size,
                                              std::string* error = nullptr);
    static std::optional<DecodedImage> Decode(const std::vector<uint8_t>& bytes,
                                              std::string* error = nullptr) {
        return Decode(bytes.data(), bytes.size(), error);
    }

    // The size and format of a PNG or JPEG image from its header alone (none when the header
    // is not one or the size is not allowed); decoding may still fail further on.
    struct Header {
        int width = 0;
        int height = 0;
        TextureFormat format = TextureFormat::RGBA32;
    };
    static std::optional<Header> Probe(const uint8_t* data, size_t size,
                                       std::string* error = nullptr);

    // Decodes into the texture, which takes the image's size and format. On failure the
    // texture is left as it was and false returned.
    static bool LoadImage(Texture2D& texture, const uint8_t* data, size_t size,
                          bool markNonReadable = false);
    static bool LoadImage(Texture2D& texture, const std::vector<uint8_t>& bytes,
                          bool markNonReadable = false) {
        return LoadImage(texture, bytes.data(), bytes.size(), markNonReadable);
    }

    // PNG bytes of the texture (empty when it is destroyed or encoding fails).
    static std::vector<uint8_t> EncodeToPNG(const Texture2D& texture);
    // PNG bytes of raw pixels, bottom row first.
    static std::vector<uint8_t> EncodePNG(int width, int height, TextureFormat format,
                                          const uint8_t* pixels);
};

}  // namespace engine
