/*
 * Steps a world frame by frame: input due for the coming frame goes to the bridge, the platform is
 * polled, a manual clock is advanced, the world ticks and the subclass presents. Run wraps that
 * step with pacing, the frame limit and at most one written screenshot. drawnAt_ ties the
 * renderer's picture to a world frame, so a capture can reuse what was already drawn. The headless
 * host adds a silent sound output and a signal flag, which its event poll turns into a quit
 * request.
 */
#include "engine/host/Host.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/host/InputBridge.h"
#include "engine/io/Device.h"

namespace engine::host {

Host::Host(World& world, HostOptions options)
    : world_(world), options_(std::move(options)), input_(std::make_unique<InputBridge>(world)) {}

// By now the derived part is already destroyed, so a subclass whose sound depends on its own
// platform state must call StopAudio in its own destructor.
Host::~Host() {
    StopAudio();
}

void Host::StartAudio(const std::function<std::unique_ptr<AudioOutput>()>& own) {
    if (!options_.audio) return;
    // `own` is called only when the options carry no factory. A null result from either leaves the
    // current output in place and ownAudio_ false, so StopAudio will not replace an output this
    // host never installed.
    auto output = options_.audioOutput ? options_.audioOutput() : own();
    if (!output) return;
    ownAudio_ = true;
    Audio::SetOutput(std::move(output));
}

void Host::StopAudio() {
    if (!ownAudio_) return;
    // Clearing the flag makes a second call do nothing, so an early call from a subclass and the
    // one in ~Host can both happen.
    ownAudio_ = false;
    Audio::SetOutput(std::make_unique<RecordingAudioOutput>());
}

void Host::WindowSize(int& width, int& height) const {
    width = Screen::width();
    height = Screen::height();
}

Vector2 Host::WindowToScreen(float x, float y) const {
    // Sizes are clamped to at least 1 because they become divisors below and a size may be zero.
    const int fw = std::max(1, Screen::width()), fh = std::max(1, Screen::height());
    int ww = fw, wh = fh;
    WindowSize(ww, wh);
    ww = std::max(1, ww);
    wh = std::max(1, wh);
    // The half pixel aims at the pixel's centre, then each axis is scaled and y is flipped. With a
    // 200x100 window over a 400x200 screen, window pixel (10, 0) gives sx = 10.5 * 2 = 21 and sy =
    // 0.5 * 2 = 1, so the result is (21, 199).
    const float sx = (x + 0.5f) * fw / ww, sy = (y + 0.5f) * fh / wh;
    return {sx, fh - sy};
}

void Host::ScheduleKey(int64_t frame, Key key, bool down) {
    scheduled_.emplace(frame, Scripted{down ? Scripted::KeyDown : Scripted::KeyUp, key});
}

void Host::ScheduleMouseButton(int64_t frame, int x, int y, bool down, int button) {
    scheduled_.emplace(
        frame, Scripted{down ? Scripted::MouseDown : Scripted::MouseUp, Key::None, x, y, button});
}

void Host::ScheduleMouseMove(int64_t frame, int x, int y) {
    scheduled_.emplace(frame, Scripted{Scripted::MouseMove, Key::None, x, y});
}

void Host::ScheduleMouseWheel(int64_t frame, int dx, int dy) {
    scheduled_.emplace(frame, Scripted{Scripted::MouseWheel, Key::None, dx, dy});
}

void Host::ScheduleQuit(int64_t frame) {
    scheduled_.emplace(frame, Scripted{Scripted::Quit});
}

void Host::ApplyScheduled(int64_t frame) {
    // Entries for frames already past are applied too, not skipped. Equal frames keep their
    // insertion order in the multimap, so a press and release scheduled for the same frame arrive
    // in that order.
    while (!scheduled_.empty() && scheduled_.begin()->first <= frame) {
        // Copied, since erasing the entry would leave a reference dangling.
        const Scripted s = scheduled_.begin()->second;
        scheduled_.erase(scheduled_.begin());
        switch (s.kind) {
            case Scripted::KeyDown:
            case Scripted::KeyUp:
                input_->OnKey(s.key, s.kind == Scripted::KeyDown);
                break;
            case Scripted::MouseDown:
            case Scripted::MouseUp:
                // Button numbers outside 1 to 3 have no mapping and are dropped.
                if (auto b = MouseButtonFromNumber(s.button))
                    input_->OnMouseButton(
                        WindowToScreen(static_cast<float>(s.x), static_cast<float>(s.y)), *b,
                        s.kind == Scripted::MouseDown);
                break;
            case Scripted::MouseMove:
                input_->OnMouseMove(
                    WindowToScreen(static_cast<float>(s.x), static_cast<float>(s.y)));
                break;
            case Scripted::MouseWheel:
                input_->OnMouseWheel({static_cast<float>(s.x), static_cast<float>(s.y)});
                break;
            case Scripted::Quit:
                world_.RequestQuit();
                break;
        }
    }
}

void Host::Frame() {
    // The count is of frames already run, so the coming one is count + 1: before the first tick
    // this applies the entries for frame 1.
    ApplyScheduled(static_cast<int64_t>(world_.frameCount()) + 1);
    PollEvents();
    // The clock moves before the tick so that the tick sees the new time. The clamp keeps a zero
    // or negative target rate from dividing by zero or running time backwards.
    if (ManualClock* m = world_.manualClock())
        m->Advance(1.0 / std::max(1, world_.targetFrameRate()));
    world_.Tick();
    Present();
}

bool Host::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::this_thread::sleep_until(deadline);
    return false;
}

const Texture2D& Host::Draw() {
    const Texture2D& f = renderer_.Render();
    drawnAt_ = world_.frameCount();
    return f;
}

RunResult Host::Run() {
    RunResult res;
    const bool wantShot = !options_.screenshotPath.empty();
    // Takes the picture of the current frame, drawing only if Draw has not already done so for it.
    // A failure leaves its message in the result, which also stops later attempts in this run.
    auto shoot = [&] {
        if (drawnAt_ != world_.frameCount()) Draw();
        std::string error;
        if (renderer_.WritePNG(options_.screenshotPath, &error)) {
            res.screenshotWritten = true;
            Log::Info("host: screenshot of frame " + std::to_string(world_.frameCount()) +
                      " written to " + options_.screenshotPath);
        } else {
            res.screenshotError = error;
        }
    };
    int64_t limit = options_.frames;
    // The capture frame is counted from the world's start, the limit from this call. With 10
    // frames already run and frame 30 wanted, the limit is 20; if frame 30 has already gone by, it
    // is 0 and no frame runs.
    if (!windowed() && limit < 0 && wantShot && options_.screenshotFrame > 0)
        limit = std::max<int64_t>(
            0, options_.screenshotFrame - static_cast<int64_t>(world_.frameCount()));
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    while (!world_.quitRequested() && (limit < 0 || res.frames < limit)) {
        Frame();
        ++res.frames;
        if (wantShot && !res.screenshotWritten && res.screenshotError.empty() &&
            options_.screenshotFrame >= 0 &&
            static_cast<int64_t>(world_.frameCount()) == options_.screenshotFrame)
            shoot();
        if (!world_.manualClock()) {
            // The next deadline is built on the previous one, not on the current time, so small
            // delays even out. At 50 frames a second, a frame that takes 25 ms leaves 15 ms until
            // the following deadline.
            next += std::chrono::duration_cast<clock::duration>(
                std::chrono::duration<double>(1.0 / std::max(1, world_.targetFrameRate())));
            auto now = clock::now();
            if (next > now) {
                if (WaitUntil(next)) next = clock::now();
            } else if (now - next > std::chrono::milliseconds(250)) {
                next = now;  // fell far behind: do not try to catch up
            }
        }
    }
    // Reached when the last frame was asked for, or when the run ended without meeting the
    // requested frame.
    if (wantShot && !res.screenshotWritten && res.screenshotError.empty()) {
        if (options_.screenshotFrame < 0 && world_.frameCount() > 0)
            shoot();
        else
            res.screenshotError = "the run ended at frame " + std::to_string(world_.frameCount()) +
                                  " before frame " + std::to_string(options_.screenshotFrame);
    }
    return res;
}

namespace {
// The handler can interrupt code at any point, so it only sets this flag; logging and the quit
// request wait for PollEvents.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int) {
    g_stopSignal = 1;
}

// Takes the signal only when it still has its default action.
bool CatchStopSignal(int signal) {
    struct sigaction old {};
    // A null new action only reads the current one. An ignored signal is not at its default
    // either, so it stays ignored.
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return false;
    struct sigaction mine {};
    mine.sa_handler = &OnStopSignal;
    sigemptyset(&mine.sa_mask);
    return ::sigaction(signal, &mine, nullptr) == 0;
}

// Signals are taken only from their default action, so putting the default back restores what was
// found.
void ReleaseStopSignal(int signal) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signal, &dfl, nullptr);
}
}  // namespace

HeadlessHost::HeadlessHost(World& world, HostOptions options) : Host(world, std::move(options)) {
    StartAudio([] { return std::make_unique<SilentAudioOutput>(); });
    // Cleared before the handlers go in: a leftover signal from an earlier host must not end this
    // run, and one that arrives right after installation must not be lost.
    g_stopSignal = 0;
    ownSigint_ = CatchStopSignal(SIGINT);
    ownSigterm_ = CatchStopSignal(SIGTERM);
}

HeadlessHost::~HeadlessHost() {
    if (ownSigint_) ReleaseStopSignal(SIGINT);
    if (ownSigterm_) ReleaseStopSignal(SIGTERM);
}

void HeadlessHost::PollEvents() {
    if (g_stopSignal) {
        // Reset so that one signal is reported once. The frame in progress still ticks after this.
        g_stopSignal = 0;
        Log::Info("host: stop signal; quitting");
        world().RequestQuit();
    }
}

}  // namespace engine::host
