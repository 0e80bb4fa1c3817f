#include "app/AppHost.h"

#include <cstdio>

#include "engine/core/World.h"
#include "engine/desktop/DesktopHost.h"

namespace app {

int RunHost(engine::World& world, const AppOptions& opts, const char* program) {
    engine::desktop::HostOptions host;
    host.mode =
        opts.headless ? engine::desktop::HostMode::Headless : engine::desktop::HostMode::Auto;
    host.frames = opts.frames;
    host.screenshotPath = opts.screenshot;
    host.screenshotFrame = opts.atFrame;
    engine::desktop::DesktopHost desktop(world, host);
    for (const ScriptedKey& k : opts.keys) {
        desktop.ScheduleKey(k.from, k.key, true);
        desktop.ScheduleKey(k.to, k.key, false);
    }
    std::printf(
        "%s: %s\n", program,
        desktop.windowed() ? ("window (" + desktop.videoDriver() + ")").c_str() : "headless");
    auto res = desktop.Run();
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
