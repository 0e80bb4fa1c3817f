// GIF bytes as the cross-promotion's downloads are decoded: a decode either fails with a reason
// or gives at least one frame of whole-canvas RGBA within the limits, the frame-by-frame decoder
// gives the same frames, and nothing reads or writes outside its buffers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/gfx/GifDecoder.h"

using engine::GifDecoder;
using engine::GifLimits;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Tighter than the app's, so that a run stays fast; the checks are the same.
    const GifLimits limits{512, 64, 4 * 1024 * 1024, 1 << 20};
    std::string error;
    auto image = GifDecoder::Decode(data, size, &error, limits);
    if (!image) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (image->frames.empty() || image->width <= 0 || image->height <= 0 ||
        image->width > limits.maxSide || image->height > limits.maxSide ||
        static_cast<int>(image->frames.size()) > limits.maxFrames)
        __builtin_trap();
    const size_t bytes = static_cast<size_t>(image->width) * image->height * 4;
    for (const auto& frame : image->frames)
        if (frame.rgba.size() != bytes || !(frame.delaySeconds >= 0)) __builtin_trap();

    GifDecoder decoder;
    if (!decoder.Open(data, size, limits)) __builtin_trap();
    size_t n = 0;
    while (auto frame = decoder.Next()) {
        if (n >= image->frames.size() || frame->rgba != image->frames[n].rgba) __builtin_trap();
        ++n;
    }
    if (!decoder.done() || n != image->frames.size()) __builtin_trap();
    return 0;
}
