#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Texture2D;
}

// A video sink over a 32-bit image (one integer a pixel).
class IVideoOutputHandler {
public:
    virtual ~IVideoOutputHandler() = default;
    virtual std::shared_ptr<std::vector<int32_t>> DATA() const = 0;
    virtual int HEIGHT() const = 0;
    virtual int WIDTH() const = 0;
    virtual void Link(std::shared_ptr<std::vector<int32_t>> image, int width, int height) = 0;
    virtual void Reset() = 0;
    virtual void Resize(int width, int height) = 0;
    virtual void SetBuffer(std::shared_ptr<std::vector<int32_t>> image, bool filtered) = 0;
};

// Copies a linked 32-bit image into the top rows of a power-of-two RGBA texture. Nothing in
// the system creates one.
class VideoOutputHandler : public IVideoOutputHandler {
public:
    static constexpr int TEXTURE_PIXEL_SIZE = 4;

    std::shared_ptr<std::vector<int32_t>> DATA() const override { return _IMG; }
    int HEIGHT() const override { return _HEIGHT; }
    int WIDTH() const override { return _WIDTH; }
    const std::vector<uint8_t>& BUFFER() const { return _BUFFER; }

    // Keeps the image (shared with the caller, who keeps writing it) and its size.
    void Link(std::shared_ptr<std::vector<int32_t>> image, int width, int height) override;
    // A new image of width x height.
    void Resize(int width, int height) override;
    void Reset() override {}
    void SetBuffer(std::shared_ptr<std::vector<int32_t>> image, bool filtered) override {}

    // Copies the image's rows into the buffer and uploads it. False, with the texture left as
    // it was, when the texture is not the buffer's RGBA32 power-of-two size or the image holds
    // fewer than WIDTH x HEIGHT pixels.
    bool UpdateTexture(engine::Texture2D& texture);

    // The value when it is a power of two, else the next one (1 for values below 1).
    static int nextPowerOfTwo(int value);

private:
    void SizeBuffer();

    int _WIDTH = 0;
    int _HEIGHT = 0;
    std::shared_ptr<std::vector<int32_t>> _IMG;
    std::vector<uint8_t> _BUFFER;
};
