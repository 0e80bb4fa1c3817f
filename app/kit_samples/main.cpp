// The UI kit's sample program: the kit's "MainMenu" and "Gameplay" scenes and a start scene
// with the kit's starter, run like the app (window, or headless with a screenshot).

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AppHost.h"
#include "app/AppOptions.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "framework/MyUtilities.h"
#include "scenes/KitSampleScenes.h"

namespace {

const char* const kUsage =
    "usage: kit_samples [--frames N] [--data DIR] [--headless] [--fast] [--size WxH]\n"
    "                   [--screenshot FILE [--at-frame N]] [--keys KEY@FROM-TO,...]\n"
    "  The studio UI kit's sample screens. The arrow keys move the selection, Enter presses.\n"
    "  --frames N         run N frames (60 a second), then exit\n"
    "  --data DIR         keep preferences in DIR\n"
    "  --headless         no window, even when a display exists\n"
    "  --fast             headless with no waiting between frames; prints the frame rate\n"
    "  --size WxH         screen size in pixels (default 1280x720)\n"
    "  --screenshot FILE  write the last frame as PNG\n"
    "  --at-frame N       write frame N instead (1 = the first)\n"
    "  --keys SPEC        scripted key presses, e.g. downArrow@30,enter@40\n";

int Run(const std::vector<std::string>& args) {
    app::AppOptions opts;
    if (auto err = app::ParseOptions(args, opts)) {
        std::fprintf(stderr, "kit_samples: %s\n%s", err->c_str(), kUsage);
        return 2;
    }
    if (!opts.scene.empty() || opts.title > 0) {
        std::fprintf(stderr, "kit_samples: --scene and --title are options of the app only\n%s",
                     kUsage);
        return 2;
    }
    if (opts.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!opts.dataDir.empty()) engine::Files::SetDataPath(opts.dataDir);
    if (opts.width > 0 && opts.height > 0) engine::Screen::SetSize(opts.width, opts.height);
    // The samples' own string table (English and Vietnamese) beside the app's resources.
    if (!std::getenv("VARNHOLD_RESOURCES"))
        engine::Resources::SetRoot(engine::Resources::root() / "KitSamples");

    scenes::kitsamples::RegisterAll();
    int code = 0;
    {
        engine::World world(
            opts.fast ? std::make_unique<engine::ManualClock>(engine::RealClock().UnixMs())
                      : nullptr);
        world.LoadSceneNow(scenes::kitsamples::kStartScene);
        code = app::RunHost(world, opts, "kit_samples");
        // The timer panel's worker threads only write to the log; none may outlive the world.
        MyClasses::MyUtilities::JoinThreads();
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
}
