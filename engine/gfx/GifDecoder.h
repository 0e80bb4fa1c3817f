#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One displayed frame of an animated GIF: the whole canvas after the frame was drawn over
// what the previous frame's disposal left, RGBA, 4 bytes a pixel, bottom row first (as
// textures keep their pixels).
struct GifFrame {
    std::vector<uint8_t> rgba;
    float delaySeconds = 0;  // as the file gives it (hundredths of a second); 0 when none
};

struct GifImage {
    int width = 0;
    int height = 0;
    std::vector<GifFrame> frames;

    // Pixel (x, y), y counted from the top row; 0 outside.
    uint32_t PixelRGBA(size_t frame, int x, int y) const;
};

// Bounds for untrusted files; over any of them the decode fails.
struct GifLimits {
    int maxSide = 4096;                           // canvas and frame rectangles
    int maxFrames = 1000;                         // displayed frames
    int64_t maxTotalPixels = 32LL * 1024 * 1024;  // canvas pixels summed over all frames
    size_t maxBytes = size_t{16} << 20;           // the file itself
};

// GIF87a/GIF89a from memory through giflib, composited here: global and local colour
// tables, the transparent index, interlaced rows, the disposal modes (keep, restore to the
// background (transparent), restore to the previous canvas) and the per-frame delays.
// Frame rectangles are clipped to the canvas. A malformed or truncated file, one without a
// frame or over a limit is a failed decode: none, with the reason in *error. Any thread.
// Decode reads the whole file at once; a decoder object gives the frames one at a time (Open,
// then Next until it gives none and done() or failed() says why).
class GifDecoder {
public:
    GifDecoder();
    ~GifDecoder();
    GifDecoder(const GifDecoder&) = delete;
    GifDecoder& operator=(const GifDecoder&) = delete;

    // Reads the header; the bytes must outlive the decoder. False (failed()) when it is no GIF
    // or over the limits.
    bool Open(const uint8_t* data, size_t size, const GifLimits& limits = {});
    // The next displayed frame, or none at the end of the file or on a failure.
    std::optional<GifFrame> Next();
    int width() const;
    int height() const;
    int framesRead() const;
    bool done() const;    // the file's end was reached, after at least one frame
    bool failed() const;  // malformed, truncated, over a limit, or no frame
    const std::string& error() const;

    static std::optional<GifImage> Decode(const uint8_t* data, size_t size,
                                          std::string* error = nullptr,
                                          const GifLimits& limits = {});
    static std::optional<GifImage> Decode(const std::vector<uint8_t>& bytes,
                                          std::string* error = nullptr,
                                          const GifLimits& limits = {}) {
        return Decode(bytes.data(), bytes.size(), error, limits);
    }

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace engine
