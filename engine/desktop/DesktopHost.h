#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Key.h"

namespace engine {
class SoftwareRenderer;
class Texture2D;
class World;
}  // namespace engine

namespace engine::desktop {

enum class HostMode {
    Auto,      // a window when a display exists, otherwise headless
    Window,    // a window (headless, with a log line, when none can open)
    Headless,  // no window: frames are drawn offscreen when a screenshot asks for them
};

struct HostOptions {
    HostMode mode = HostMode::Auto;
    int64_t frames = -1;         // frames to run; < 0 until the world quits
    std::string screenshotPath;  // PNG of a frame; empty for none
    // The frame to capture (1 = the first); < 0 the last one. Headless without a frame bound,
    // the run ends there (nobody could close it otherwise).
    int64_t screenshotFrame = -1;
    bool audio = true;  // sound through SDL audio (silent when no device opens)
    std::string title;  // window title; empty: Application::productName()
};

// Whether a display is there to open a window on (DISPLAY or WAYLAND_DISPLAY set).
bool DisplayAvailable();

// The desktop app around a world: every frame it feeds SDL's events to the input layer, runs
// one world frame, draws it with the software renderer and presents it in the window.
//
// Input: keys to the keyboard (by position; Escape and the Android back key are Key::Escape);
// the mouse to the mouse device, its left button also as touch 0 on a touchscreen (so
// Physics2D takes touches only: useMouse is switched off) and, with the other buttons and the
// wheel, as pointer events to the current EventSystem; touch fingers to the touchscreen; game
// controllers, added and removed as they are plugged in, as gamepads. Window size (and the
// display's dpi) to
// engine::Screen, focus to World::SetApplicationFocus, minimising to SetApplicationPause, a
// close request to world.RequestQuit(). Physics2D maps screen points through the main camera.
//
// One host at a time, on the main thread; it must end before its world does.
class DesktopHost {
public:
    DesktopHost(World& world, HostOptions options = {});
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    bool windowed() const;
    // SDL's video driver ("" headless).
    std::string videoDriver() const;

    struct Result {
        int64_t frames = 0;              // frames run
        bool screenshotWritten = false;  // false also when none was asked for
        std::string screenshotError;     // why a requested screenshot is missing
    };
    // Runs frames at the world's target rate (a world on a manual clock runs as fast as it can,
    // each frame 1 / targetFrameRate long) until quit or options.frames.
    Result Run();
    // One frame: events, the world's frame, drawing and presenting (windowed).
    void Frame();

    // Draws the current state and returns the frame (also what the window shows).
    const Texture2D& Draw();
    SoftwareRenderer& renderer();

    // Scripted input: SDL events queued through SDL's event queue just before the given world
    // frame (1 = the first) runs, as if the user had acted then. Mouse positions are window
    // pixels from the top-left corner, as SDL reports them.
    void ScheduleKey(int64_t frame, Key key, bool down);
    void ScheduleMouseButton(int64_t frame, int x, int y, bool down, int button = 1);
    void ScheduleMouseMove(int64_t frame, int x, int y);
    void ScheduleMouseWheel(int64_t frame, int dx, int dy);
    void ScheduleQuit(int64_t frame);

    // The window's picture read back (RGBA rows from the bottom up, window pixel size), or none
    // headless or when the renderer cannot read.
    std::optional<std::vector<uint8_t>> ReadWindowPixels(int* width, int* height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::desktop
