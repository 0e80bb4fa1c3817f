/*
 * Joins a world to an SDL window, sound device and event queue, or to a headless host when no
 * window is wanted or can open. OpenHost tries the window first and passes it to the private
 * constructor, which wires events, the pad script and audio around it. In a frame, PollEvents
 * takes input in and Present shows the drawn picture. A null presenter_ stands for a run without a
 * window.
 */
#include "engine/desktop/DesktopHost.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/desktop/SdlAudioOutput.h"
#include "engine/desktop/SdlEvents.h"
#include "engine/desktop/SdlPresenter.h"
#include "engine/io/Device.h"

namespace engine::desktop {

bool DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as absent.
    return (x && *x) || (w && *w);
}

std::unique_ptr<AudioOutput> MakeSdlAudioOutput() {
    return std::make_unique<SdlAudioOutput>();
}

namespace {
std::unique_ptr<SdlPresenter> OpenWindow(const HostOptions& options) {
    auto window = std::make_unique<SdlPresenter>(options.title.empty() ? Application::productName()
                                                                       : options.title);
    // Null tells the callers that no window could be opened.
    if (!window->open()) window.reset();
    return window;
}
}  // namespace

DesktopHost::DesktopHost(World& world, HostOptions options)
    : DesktopHost(
          world, options,
          options.mode == HostMode::Window || (options.mode == HostMode::Auto && DisplayAvailable())
              ? OpenWindow(options)
              : nullptr) {}

DesktopHost::DesktopHost(World& world, const HostOptions& options,
                         std::unique_ptr<SdlPresenter> window)
    : host::Host(world, options), presenter_(std::move(window)) {
    SdlEvents::Wiring wiring;
    // Both callbacks capture this, so events_ must not outlive the host.
    wiring.toScreen = [this](float x, float y) { return WindowToScreen(x, y); };
    wiring.resized = [this] {
        if (presenter_) presenter_->UpdateScreenSize();
    };
    events_ = std::make_unique<SdlEvents>(world, input(), std::move(wiring));
    if (!options.padScript.empty()) {
        padScript_ = options.padScript;
        // ApplyPadScript stops at the first later step, so the order must be by frame; the stable
        // sort keeps steps of one frame as written, such as a press and then a release.
        std::stable_sort(padScript_.begin(), padScript_.end(),
                         [](const PadStep& a, const PadStep& b) { return a.frame < b.frame; });
        pad_ = SdlVirtualPad::Attach(options.padName);
    }
    StartAudio(&MakeSdlAudioOutput);
}

void DesktopHost::ApplyPadScript() {
    if (!pad_) return;
    // With frameCount() at 4, steps marked 5 or lower are due now, and padNext_ keeps each from
    // being applied twice.
    const int64_t frame = static_cast<int64_t>(world().frameCount()) + 1;
    while (padNext_ < padScript_.size() && padScript_[padNext_].frame <= frame) {
        pad_->Set(padScript_[padNext_].control, padScript_[padNext_].down);
        ++padNext_;
    }
}

DesktopHost::~DesktopHost() {
    StopAudio();  // the SDL device closes before SDL does
    pad_.reset();
    events_.reset();
    presenter_.reset();
    // SDL_WasInit(0) reports every running subsystem, so SDL shuts down only when no other user is
    // left.
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

bool DesktopHost::windowed() const {
    return presenter_ != nullptr;
}

std::string DesktopHost::videoDriver() const {
    return presenter_ ? presenter_->videoDriver() : std::string();
}

void DesktopHost::PollEvents() {
    // Scripted steps go in before the poll, so that the same poll can pick them up.
    ApplyPadScript();
    events_->Poll();
}

void DesktopHost::Present() {
    if (!presenter_) return;
    presenter_->Present(Draw());
}

void DesktopHost::WindowSize(int& width, int& height) const {
    // The base size stands when there is no window to replace it.
    host::Host::WindowSize(width, height);
    if (presenter_) presenter_->WindowSize(width, height);
}

std::optional<std::vector<uint8_t>> DesktopHost::ReadWindowPixels(int* width, int* height) {
    if (!presenter_) return std::nullopt;
    return presenter_->ReadPixels(width, height);
}

std::unique_ptr<host::Host> OpenHost(World& world, HostOptions options) {
    const bool headless = options.mode == HostMode::Headless ||
                          (options.mode == HostMode::Auto && !DisplayAvailable());
    if (!headless) {
        // The window first: without one nothing of SDL stays behind.
        if (auto window = OpenWindow(options))
            return std::unique_ptr<host::Host>(new DesktopHost(world, options, std::move(window)));
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }
    if (!options.padScript.empty()) {
        if (!options.audioOutput)
            options.audioOutput = []() -> std::unique_ptr<AudioOutput> {
                return std::make_unique<SilentAudioOutput>();
            };
        // Plain new, because make_unique cannot reach the private constructor.
        return std::unique_ptr<host::Host>(new DesktopHost(world, options, nullptr));
    }
    return std::make_unique<host::HeadlessHost>(world, std::move(options));
}

}  // namespace engine::desktop
