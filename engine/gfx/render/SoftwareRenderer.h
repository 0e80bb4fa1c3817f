#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Texture2D.h"

namespace engine {

// Draws the current world into an RGBA frame at the screen's size (engine::Screen), rows from
// the bottom up as textures keep them (pixel (x, y) is screen pixel (x, y)). The frame is
// opaque; everything blends over it with straight alpha.
//
// What a frame holds, back to front:
//   1. the main camera's background (black without a camera);
//   2. through the main camera (or the first camera when none is tagged): sprite and mesh
//      renderers, and the canvases that render through that camera (screen-space-camera or
//      world-space canvases whose worldCamera it is), in rising sorting order, farther first
//      where the orders tie;
//   3. the camera's image effects, when it has any, over what it drew;
//   4. every other canvas (overlay ones) in UiTree::DrawList() order;
//   5. what the last immediate-mode GUI pass drew (ImmediateGui::drawList()): native views,
//      then the GUI layer.
// UI graphics: images (sprites, colours, simple and filled images with every fill method,
// preserveAspect), raw images (UV rectangles; the texture's filter and wrap modes), text
// (FreeType, see Fonts), plain graphics as coloured rectangles, each with its material's
// shader, the canvas groups' alpha and RectMask2D clipping. Sliced and tiled images draw as
// simple ones. Shaders with a pixel program run it for every pixel; shaders without one, and
// the screen shaders (engine/gfx/ScreenShaders.h), draw through the renderer's row kernels.
class SoftwareRenderer {
public:
    struct Options {
        // Row kernels for the built-in shaders; off, every pixel goes through the programs
        // (the reference the kernels are checked against).
        bool fastPaths = true;
    };
    struct Stats {
        int worldItems = 0;
        int uiItems = 0;
        int texts = 0;
        int glyphs = 0;
        bool imageEffects = false;
    };

    SoftwareRenderer();
    explicit SoftwareRenderer(Options options);
    ~SoftwareRenderer();
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    // Draws a frame of the current world and returns it.
    const Texture2D& Render();
    const Texture2D& frame() const { return frame_; }
    const Stats& stats() const { return stats_; }

    // The last frame as PNG bytes; written with a replace-at-once write (false and a reason
    // on failure).
    std::vector<uint8_t> EncodePNG() const;
    bool WritePNG(const std::string& path, std::string* error = nullptr) const;

private:
    struct Impl;
    Options options_;
    Texture2D frame_{1, 1, TextureFormat::RGBA32};
    Texture2D effectOut_{1, 1, TextureFormat::RGBA32};
    Stats stats_;
};

}  // namespace engine
