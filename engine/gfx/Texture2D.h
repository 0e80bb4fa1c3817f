#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TextureFormat { RGB24 = 3, RGBA32 = 4 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1 };
// The format a texture asks the graphics device to keep it in. A tag only: the pixels here
// stay RGB24 or RGBA32 and are drawn as they are.
enum class GpuFormat { Uncompressed = 0, ETC2_RGBA8 = 1 };

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color32&) const = default;
    static Color32 From(Color c);
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

// A 2D texture in memory. Pixel (0, 0) is the lower-left one and the raw data runs row by row
// from the bottom row up, so UV (0, 0) is the lower-left corner. Uploading (Apply) only bumps
// the revision a renderer compares against; the pixels stay readable. Mipmaps are not kept.
class Texture2D {
public:
    static constexpr int kMaxSize = 16384;

    // Sizes outside 1..kMaxSize are clamped (and logged).
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32,
              bool mipChain = false);
    // A copy is a texture of its own (see serial); a move hands the identity over.
    Texture2D(const Texture2D& other);
    Texture2D& operator=(const Texture2D& other);
    Texture2D(Texture2D&& other) noexcept;
    Texture2D& operator=(Texture2D&& other) noexcept;
    static std::shared_ptr<Texture2D> Create(int width, int height,
                                             TextureFormat format = TextureFormat::RGBA32,
                                             bool mipChain = false) {
        return std::make_shared<Texture2D>(width, height, format, mipChain);
    }
    // An image resource (PNG or JPEG bytes) decoded, named after its last path segment, or null.
    static std::shared_ptr<Texture2D> Load(const std::string& resourceName);

    // Fills the pixels (width x height x bytes per pixel, bottom row first) on first use.
    using PixelSource = std::function<bool(std::vector<uint8_t>& pixels)>;
    // A texture of known size and format whose pixels `source` makes the first time anything
    // reads or writes them, so that an image nobody shows costs nothing. When the source fails
    // (or gives a wrong size) the pixels stay transparent black, logged. Main thread.
    static std::shared_ptr<Texture2D> Deferred(int width, int height, TextureFormat format,
                                               PixelSource source);
    // Whether the pixels are still to be made.
    bool pixelsPending() const { return static_cast<bool>(source_); }

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int bytesPerPixel() const { return static_cast<int>(format_); }
    int mipmapCount() const { return 1; }
    Vector2 texelSize() const { return {1.0f / width_, 1.0f / height_}; }

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    GpuFormat gpuFormat = GpuFormat::Uncompressed;

    // Replaces the pixels with exactly width x height x bytesPerPixel bytes (bottom row first);
    // false, with the texture unchanged, for any other size.
    bool LoadRawTextureData(const uint8_t* data, size_t size);
    bool LoadRawTextureData(const std::vector<uint8_t>& data) {
        return LoadRawTextureData(data.data(), data.size());
    }
    const std::vector<uint8_t>& GetRawTextureData() const {
        if (source_) Realize();
        return data_;
    }
    // Direct access for writers that fill the pixels in place; call Apply afterwards.
    std::vector<uint8_t>& rawData() {
        if (source_) Realize();
        return data_;
    }

    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    // Rises with every Apply; a renderer re-reads the pixels when it changed.
    uint64_t revision() const { return revision_; }
    // Tells textures apart for the life of the process (no two ever share one).
    uint64_t serial() const { return serial_; }

    // New size and format; the pixels become transparent black. False for sizes out of range.
    bool Reinitialize(int width, int height, TextureFormat format);
    bool Reinitialize(int width, int height) { return Reinitialize(width, height, format_); }

    // Pixel reads honour the wrap mode; RGB24 reads give alpha 1. Writes outside are ignored.
    Color32 GetPixel32(int x, int y) const;
    Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
    void SetPixel32(int x, int y, Color32 c);
    void SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::From(c)); }
    std::vector<Color32> GetPixels32() const;
    bool SetPixels32(const std::vector<Color32>& pixels);
    // Bilinear sample at normalized coordinates, wrap mode applied.
    Color GetPixelBilinear(float u, float v) const;
    // Sample as the filter mode says (point or bilinear).
    Color Sample(float u, float v) const;

    // Shorthands of ImageConversion::LoadImage and ::EncodeToPNG.
    bool LoadImage(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> EncodeToPNG() const;

    // Releases the pixels; the texture reads as destroyed (and transparent) from then on.
    void Destroy();
    bool destroyed() const { return destroyed_; }

private:
    int Wrap(int v, int size) const;
    // Makes the pending pixels.
    void Realize() const;

    int width_ = 1, height_ = 1;
    TextureFormat format_ = TextureFormat::RGBA32;
    mutable std::vector<uint8_t> data_;
    mutable PixelSource source_;
    uint64_t revision_ = 0;
    uint64_t serial_ = 0;
    bool destroyed_ = false;
};

}  // namespace engine
