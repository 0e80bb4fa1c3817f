/*
 * Builds the desktop host's options from the parsed command line, runs the caller's world in it
 * and turns the result into an exit code. Pad events travel inside the host options and must be
 * complete before OpenHost takes them; key events are scheduled on the runner it returns, before
 * Run.
 */
#include "app/AppHost.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioOutput.h"
#include "engine/core/World.h"
#include "engine/desktop/DesktopHost.h"

namespace app {
namespace {

// An empty result leaves the host's own choice in place. Unset and empty values give it silently,
// an unknown value gives it with a message, and the comparison is case-sensitive.
std::optional<std::function<std::unique_ptr<engine::AudioOutput>()>> AudioFromEnvironment() {
    const char* v = std::getenv("VARNHOLD_AUDIO");
    if (!v || !*v) return std::nullopt;
    const std::string choice = v;
    if (choice == "sdl") return &engine::desktop::MakeSdlAudioOutput;
    if (choice == "silent")
        return []() -> std::unique_ptr<engine::AudioOutput> {
            return std::make_unique<engine::SilentAudioOutput>();
        };
    std::fprintf(stderr, "VARNHOLD_AUDIO is 'sdl' or 'silent', not '%s'; ignored\n", v);
    return std::nullopt;
}

}  // namespace

int RunHost(engine::World& world, const AppOptions& opts, const char* program) {
    engine::desktop::HostOptions host;
    host.mode =
        opts.headless ? engine::desktop::HostMode::Headless : engine::desktop::HostMode::Auto;
    host.frames = opts.frames;
    host.screenshotPath = opts.screenshot;
    host.screenshotFrame = opts.atFrame;
    if (auto audio = AudioFromEnvironment()) host.audioOutput = std::move(*audio);
    for (const ScriptedPad& p : opts.pad) {
        // One held range becomes two events: a@10-40 is a press at frame 10 and a release at frame
        // 40.
        host.padScript.push_back({p.from, p.control, true});
        host.padScript.push_back({p.to, p.control, false});
    }
    auto runner = engine::desktop::OpenHost(world, std::move(host));
    for (const ScriptedKey& k : opts.keys) {
        runner->ScheduleKey(k.from, k.key, true);
        runner->ScheduleKey(k.to, k.key, false);
    }
    std::printf(
        "%s: %s\n", program,
        runner->windowed() ? ("window (" + runner->videoDriver() + ")").c_str() : "headless");
    auto res = runner->Run();
    std::printf("%s: ran %lld frames\n", program, static_cast<long long>(res.frames));
    if (!opts.screenshot.empty()) {
        if (!res.screenshotWritten) {
            std::fprintf(stderr, "%s: no screenshot: %s\n", program, res.screenshotError.c_str());
            return 1;
        }
        std::printf("%s: screenshot written to %s\n", program, opts.screenshot.c_str());
    }
    return 0;
}

}  // namespace app
