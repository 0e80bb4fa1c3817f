#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/input/Key.h"

namespace engine {
class AudioOutput;
class World;
}  // namespace engine

namespace engine::host {

class InputBridge;

struct HostOptions {
    int64_t frames = -1;         // frames to run; < 0 until the world quits
    std::string screenshotPath;  // PNG of a frame; empty for none
    // The frame to capture (1 = the first); < 0 the last one. Without a window and without a
    // frame bound, the run ends there (nobody could close it otherwise).
    int64_t screenshotFrame = -1;
    // Whether the host installs the engine's sound output (and puts the recording one back when
    // it ends), and which: audioOutput when set, else the host's own (silent headless, the SDL
    // device in a window).
    bool audio = true;
    std::function<std::unique_ptr<AudioOutput>()> audioOutput;
};

struct RunResult {
    int64_t frames = 0;              // frames run
    bool screenshotWritten = false;  // false also when none was asked for
    std::string screenshotError;     // why a requested screenshot is missing
};

// Runs a world frame by frame: the platform's events and the scripted input into the input
// system (an InputBridge), one world frame, then the frame drawn with the software renderer
// and shown (a window) or written as PNG when asked. One host at a time, on the main thread;
// it must end before its world does.
class Host {
public:
    using Result = RunResult;

    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    virtual bool windowed() const = 0;
    // The window's video driver; "" without a window.
    virtual std::string videoDriver() const { return {}; }

    // Runs frames at the world's target rate (a world on a manual clock runs as fast as it can,
    // each frame 1 / targetFrameRate long) until quit or options.frames.
    RunResult Run();
    // One frame: input, the world's frame, drawing and presenting (windowed).
    void Frame();
    // Draws the current state and returns the frame (also what a window shows).
    const Texture2D& Draw();
    SoftwareRenderer& renderer() { return renderer_; }

    // Scripted input, applied just before the given world frame (1 = the first) runs, as if
    // the user had acted then. Mouse positions are window pixels from the top-left corner
    // (without a window the screen's); buttons count 1 left, 2 middle, 3 right.
    void ScheduleKey(int64_t frame, Key key, bool down);
    void ScheduleMouseButton(int64_t frame, int x, int y, bool down, int button = 1);
    void ScheduleMouseMove(int64_t frame, int x, int y);
    void ScheduleMouseWheel(int64_t frame, int dx, int dy);
    void ScheduleQuit(int64_t frame);

protected:
    Host(World& world, HostOptions options);

    // Installs the sound output (options.audioOutput, else `own`) when options.audio is set.
    void StartAudio(const std::function<std::unique_ptr<AudioOutput>()>& own);
    // Puts the recording output back; before the platform's sound goes.
    void StopAudio();

    // The platform's own events, before each world frame.
    virtual void PollEvents() {}
    // After each world frame: show it (windowed hosts).
    virtual void Present() {}
    // Between frames, until the next one is due. True when it ended early (the next frame
    // then runs at once and the pace restarts from it); the default sleeps.
    virtual bool WaitUntil(std::chrono::steady_clock::time_point deadline);
    // The window's size in pixels (without a window the screen's).
    virtual void WindowSize(int& width, int& height) const;
    // Window pixels (top-left origin) to screen pixels (lower-left origin, pixel centres).
    Vector2 WindowToScreen(float x, float y) const;

    InputBridge& input() { return *input_; }
    World& world() { return world_; }
    const HostOptions& options() const { return options_; }

private:
    struct Scripted {
        enum Kind { KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, MouseWheel, Quit } kind;
        Key key = Key::None;
        int x = 0, y = 0, button = 1;
    };
    void ApplyScheduled(int64_t frame);

    World& world_;
    HostOptions options_;
    SoftwareRenderer renderer_;
    std::unique_ptr<InputBridge> input_;
    uint64_t drawnAt_ = UINT64_MAX;  // world frame the renderer's frame shows
    std::multimap<int64_t, Scripted> scheduled_;
    bool ownAudio_ = false;
};

// A host without a window and without SDL: the scripted input goes straight into the input
// system, frames are drawn only for the screenshot, and the sound goes to a silent output
// unless options.audioOutput names another. SIGINT and SIGTERM (where nobody else handles
// them) ask the world to quit at the next frame, so an interrupted run ends cleanly.
class HeadlessHost : public Host {
public:
    explicit HeadlessHost(World& world, HostOptions options = {});
    ~HeadlessHost() override;
    bool windowed() const override { return false; }

protected:
    void PollEvents() override;

private:
    bool ownSigint_ = false, ownSigterm_ = false;
};

}  // namespace engine::host
