/*
 * Opens an SDL window and shows engine frames in it. The constructor brings up video, window and
 * renderer in that order; if one fails, everything is undone and the object stays usable but
 * headless, its methods then doing nothing or returning empty results. Present copies a frame into
 * a streaming texture and draws it, and PresentAgain and ReadPixels redraw from that same texture,
 * so they need an earlier Present. Frames and read-back pixels keep their rows from the bottom up,
 * so both directions flip them.
 */
#include "engine/desktop/SdlPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/Device.h"

namespace engine::desktop {

// Screen's current size is the size asked for, at least 1x1. Once the window exists the flow
// reverses and Screen takes its size from the window.
SdlPresenter::SdlPresenter(const std::string& title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Warning(std::string("desktop: no window (") + SDL_GetError() + "); running headless");
        return;
    }
    video_ = true;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               std::max(1, Screen::width()), std::max(1, Screen::height()),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) {
        // Frames come drawn at the window's pixel size, so the window only takes a copy: SDL's
        // own software renderer does that without starting a GPU driver (a tenth of a second
        // and its threads, under a virtual display). SDL_RENDER_DRIVER and
        // SDL_FRAMEBUFFER_ACCELERATION still choose otherwise.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        // Any accelerated renderer will do when the software one cannot be made.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    }
    if (!window_ || !renderer_) {
        // The warning is logged before Close so that SDL_GetError still describes the failed
        // creation. Close also destroys a window left without a renderer, which makes open()
        // false.
        Log::Warning(std::string("desktop: no window (") + SDL_GetError() + "); running headless");
        Close();
        return;
    }
    // On a high-dpi display the drawable can be larger than the size asked for, so the real pixel
    // size is read back before it is logged or drawn to.
    UpdateScreenSize();
    float dpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &dpi, nullptr, nullptr) == 0 &&
        dpi > 0)
        Screen::SetDpi(dpi);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    Log::Info("desktop: window " + std::to_string(Screen::width()) + "x" +
              std::to_string(Screen::height()) + " (" + SDL_GetCurrentVideoDriver() + ", " +
              (info.name ? info.name : "?") + " renderer)");
}

SdlPresenter::~SdlPresenter() {
    Close();
}

// The texture belongs to the renderer and the renderer to the window, so they go in that order.
// Resetting the members lets Close run twice, as it does when the constructor gives up and the
// destructor follows; video_ pairs one SDL_QuitSubSystem with the one successful start.
void SdlPresenter::Close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    texW_ = texH_ = 0;
    if (video_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_ = false;
    }
}

std::string SdlPresenter::videoDriver() const {
    if (!window_) return {};
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

// Without a window both arguments keep the values the caller gave them.
void SdlPresenter::WindowSize(int& width, int& height) const {
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

void SdlPresenter::UpdateScreenSize() {
    int w = 0, h = 0;
    // An empty or failed size is ignored and Screen keeps its last one.
    if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0)
        Screen::SetSize(w, h);
}

void SdlPresenter::Present(const Texture2D& f) {
    if (!renderer_) return;
    const int w = f.width(), h = f.height();
    // The texture is kept while the frame size stays the same and rebuilt when it changes.
    if (!texture_ || texW_ != w || texH_ != h) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        // The size is stored even if the creation failed; the null texture_ alone makes the next
        // Present try again.
        texW_ = w;
        texH_ = h;
        if (!texture_) {
            Log::Error(std::string("desktop: no streaming texture: ") + SDL_GetError());
            return;
        }
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    // Rows are copied as four bytes a pixel in R, G, B, A order without a look at the frame's
    // format, so the frame has to hold h rows of w * 4 bytes.
    const uint8_t* src = f.GetRawTextureData().data();
    // SDL's pitch may be wider than a row of pixels, so the target steps by pitch and the source
    // by row. With h = 3, window row 0 takes frame row 2.
    const size_t row = static_cast<size_t>(w) * 4;
    // The frame keeps rows from the bottom up; the window wants them from the top.
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch,
                    src + static_cast<size_t>(h - 1 - y) * row, row);
    SDL_UnlockTexture(texture_);
    SDL_RenderClear(renderer_);
    // Null rectangles stretch the whole texture over the whole output, so a frame of another size
    // still fills the window.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void SdlPresenter::PresentAgain() {
    if (!renderer_ || !texture_) return;
    // SDL does not promise that the back buffer survives a present, so the picture is drawn anew
    // and not just presented again.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

std::optional<std::vector<uint8_t>> SdlPresenter::ReadPixels(int* width, int* height) {
    if (!window_ || !renderer_ || !texture_) return std::nullopt;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return std::nullopt;
    // Draw the last frame again into the back buffer and read it there.
    SDL_RenderClear(renderer_);
    // Nothing is presented afterwards, so the window itself does not change. The result has the
    // output's size, which can differ from the last frame's.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    std::vector<uint8_t> top(static_cast<size_t>(w) * h * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, top.data(), w * 4) != 0)
        return std::nullopt;
    std::vector<uint8_t> out(top.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * row,
                    top.data() + static_cast<size_t>(h - 1 - y) * row, row);
    // Either pointer may be null, and both targets are left alone when the read fails.
    if (width) *width = w;
    if (height) *height = h;
    return out;
}

}  // namespace engine::desktop
