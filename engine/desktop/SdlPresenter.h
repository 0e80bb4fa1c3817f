#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace engine {
class Texture2D;
}

namespace engine::desktop {

// The window and what it shows: SDL video, a resizable window of engine::Screen's size, and
// each presented frame streamed into a texture the size of the frame. engine::Screen follows
// the window's pixel size (and the display's dpi). Main thread.
class SdlPresenter {
public:
    // Opens the window; open() is false, with a log line, when none opens.
    explicit SdlPresenter(const std::string& title);
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool open() const { return window_ != nullptr; }
    std::string videoDriver() const;
    // Window size as mouse positions count it (not the pixel size on high-dpi screens).
    void WindowSize(int& width, int& height) const;
    // After the window's size changed: the new pixel size to engine::Screen.
    void UpdateScreenSize();

    void Present(const Texture2D& frame);
    // Shows the last presented frame again (after the window was uncovered); nothing before
    // the first.
    void PresentAgain();
    // The window's picture read back (RGBA rows from the bottom up, window pixel size), or
    // none before the first frame or when the renderer cannot read.
    std::optional<std::vector<uint8_t>> ReadPixels(int* width, int* height);

private:
    void Close();

    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
};

}  // namespace engine::desktop
