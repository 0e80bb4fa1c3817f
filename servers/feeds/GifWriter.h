#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vh::servers {

// An animated GIF to write: colours as 0xRRGGBB, each table padded to a power of two.
struct GifPictureFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;       // width x height, top row first
    std::vector<uint32_t> localColors;  // empty: the global table
    bool interlaced = false;
    int transparent = -1;
    int disposal = 0;  // 0 unspecified, 1 keep, 2 restore to background, 3 restore previous
    int delayCentiseconds = 0;
    bool control = true;  // write a graphics control block
};

struct GifPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> globalColors;  // empty: none
    std::vector<GifPictureFrame> frames;
};

// The GIF89a bytes through giflib's encoder (rows of an interlaced frame in interlaced
// order); empty when giflib refuses the picture.
std::string EncodeGif(const GifPicture& picture);

}  // namespace vh::servers
