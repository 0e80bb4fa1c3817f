#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/desktop/VirtualPad.h"
#include "engine/host/Host.h"

namespace engine {
class World;
}

namespace engine::desktop {

class SdlEvents;
class SdlPresenter;

enum class HostMode {
    Auto,      // a window when a display exists, otherwise headless
    Window,    // a window (headless, with a log line, when none can open)
    Headless,  // no window; SDL's events still come in (see OpenHost for a run without SDL)
};

struct HostOptions : host::HostOptions {
    HostMode mode = HostMode::Auto;
    std::string title;  // window title; empty: Application::productName()
    // A scripted game controller (SdlVirtualPad) and what it presses; none when empty. A
    // headless run with one starts SDL's events and game controllers only, and stays silent
    // unless audioOutput says otherwise.
    std::vector<PadStep> padScript;
    std::string padName = SdlVirtualPad::kDefaultName;
};

// Whether a display is there to open a window on (DISPLAY or WAYLAND_DISPLAY set).
bool DisplayAvailable();

// The desktop app around a world: SDL's events in (SdlEvents: keys, mouse, touch fingers,
// game controllers, window focus, minimising and closing), one world frame, the frame drawn
// with the software renderer and shown in the window (SdlPresenter), whose pixel size (and
// display dpi) engine::Screen follows. The sound goes to the SDL audio device unless
// options.audioOutput names another. See host::Host for the frame loop and scripted input.
class DesktopHost : public host::Host {
public:
    DesktopHost(World& world, HostOptions options = {});
    ~DesktopHost() override;

    bool windowed() const override;
    std::string videoDriver() const override;  // SDL's video driver ("" headless)

    // The window's picture read back (RGBA rows from the bottom up, window pixel size), or none
    // headless or when the renderer cannot read.
    std::optional<std::vector<uint8_t>> ReadWindowPixels(int* width, int* height);

protected:
    void PollEvents() override;
    void Present() override;
    void WindowSize(int& width, int& height) const override;

private:
    friend std::unique_ptr<host::Host> OpenHost(World& world, HostOptions options);
    // Around a window already open (or none).
    DesktopHost(World& world, const HostOptions& options, std::unique_ptr<SdlPresenter> window);

    void ApplyPadScript();

    std::unique_ptr<SdlEvents> events_;
    std::unique_ptr<SdlPresenter> presenter_;
    std::unique_ptr<SdlVirtualPad> pad_;
    std::vector<PadStep> padScript_;  // by frame
    size_t padNext_ = 0;
};

// The app's host. Headless (host::HeadlessHost, which starts no SDL subsystem at all) when
// options.mode asks for it or, in Auto, when there is no display; otherwise a DesktopHost, or
// a headless one when its window does not open. A headless run with a pad script is a
// DesktopHost without a window, for SDL's game controllers.
std::unique_ptr<host::Host> OpenHost(World& world, HostOptions options);

// The engine's sound through the SDL audio device, for options.audioOutput.
std::unique_ptr<AudioOutput> MakeSdlAudioOutput();

}  // namespace engine::desktop
