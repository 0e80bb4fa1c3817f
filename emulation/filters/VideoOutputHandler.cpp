/*
 * Turns a linked image of 32-bit pixels into the contents of a larger RGBA texture. Link or Resize
 * fixes the image size and allocates a zeroed staging buffer with power-of-two sides;
 * UpdateTexture then copies the rows into it and uploads the whole buffer. Either of the two must
 * come before UpdateTexture.
 */
#include "emulation/filters/VideoOutputHandler.h"

#include <algorithm>
#include <cstring>

#include "engine/gfx/Texture2D.h"

int VideoOutputHandler::nextPowerOfTwo(int value) {
    if (value <= 1) return 1;
    // Subtracting 1 keeps exact powers unchanged. For 320, 319 has its lower bits filled to 511,
    // and adding 1 gives 512.
    unsigned v = static_cast<unsigned>(value) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    // Capped at 2^30, the largest power of two that fits an int.
    return static_cast<int>(std::min<unsigned>(v + 1, 1u << 30));
}

void VideoOutputHandler::SizeBuffer() {
    const size_t w = static_cast<size_t>(nextPowerOfTwo(_WIDTH));
    const size_t h = static_cast<size_t>(nextPowerOfTwo(_HEIGHT));
    _BUFFER.assign(w * h * TEXTURE_PIXEL_SIZE, 0);
}

void VideoOutputHandler::Link(std::shared_ptr<std::vector<int32_t>> image, int width, int height) {
    _IMG = std::move(image);
    _WIDTH = std::clamp(width, 0, engine::Texture2D::kMaxSize);
    _HEIGHT = std::clamp(height, 0, engine::Texture2D::kMaxSize);
    SizeBuffer();
}

void VideoOutputHandler::Resize(int width, int height) {
    _WIDTH = std::clamp(width, 0, engine::Texture2D::kMaxSize);
    _HEIGHT = std::clamp(height, 0, engine::Texture2D::kMaxSize);
    // The handler now has an image of its own; a caller that linked one earlier must fetch the new
    // one through DATA.
    _IMG = std::make_shared<std::vector<int32_t>>(static_cast<size_t>(_WIDTH) * _HEIGHT, 0);
    SizeBuffer();
}

bool VideoOutputHandler::UpdateTexture(engine::Texture2D& texture) {
    const int tw = texture.width(), th = texture.height();
    const size_t pixels = static_cast<size_t>(_WIDTH) * _HEIGHT;
    // These checks also keep the copy below within bounds of both the buffer and the image.
    if (texture.destroyed() || texture.format() != engine::TextureFormat::RGBA32 || tw < _WIDTH ||
        th < _HEIGHT || static_cast<size_t>(tw) * th * TEXTURE_PIXEL_SIZE != _BUFFER.size() ||
        !_IMG || _IMG->size() < pixels)
        return false;
    // Image row r lands in texture row (TH - HEIGHT + r): the image fills the top rows.
    const size_t rowBytes = static_cast<size_t>(_WIDTH) * TEXTURE_PIXEL_SIZE;
    for (int r = 0; r < _HEIGHT; ++r) {
        // A 320 x 240 image in a 512 x 256 texture starts at row 16. The rows beneath and the
        // columns to the right stay zero.
        const size_t offset =
            (static_cast<size_t>(tw) * (th - _HEIGHT) + static_cast<size_t>(r) * tw) *
            TEXTURE_PIXEL_SIZE;
        std::memcpy(_BUFFER.data() + offset, _IMG->data() + static_cast<size_t>(r) * _WIDTH,
                    rowBytes);
    }
    if (!texture.LoadRawTextureData(_BUFFER)) return false;
    texture.Apply();
    return true;
}
