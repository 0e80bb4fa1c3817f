/*
 * A small entry point that runs a world directly, without the desktop host: it parses the options,
 * registers the scenes, loads the requested one and runs the frames. It exits with 2 on bad
 * options or an unknown scene, otherwise with 0.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "scenes/AllScenes.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::AppOptions opts;
    if (auto err = app::ParseOptions(args, opts)) {
        std::fprintf(stderr, "app: %s\n%s", err->c_str(), app::Usage().c_str());
        return 2;
    }
    if (opts.help) {
        std::fputs(app::Usage().c_str(), stdout);
        return 0;
    }
    if (!opts.dataDir.empty()) engine::Files::SetDataPath(opts.dataDir);

    scenes::RegisterAll();
    engine::World world;
    engine::AttachPrefsAutosave(world);

    // Without --scene nothing is loaded and the world runs empty.
    if (!opts.scene.empty() && !world.LoadSceneNow(opts.scene)) {
        std::fprintf(stderr, "app: no scene named '%s'\n", opts.scene.c_str());
        return 2;
    }
    world.Run(opts.frames);
    std::printf("app: ran %llu frames\n", static_cast<unsigned long long>(world.frameCount()));
    return 0;
}
