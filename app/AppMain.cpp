#include "app/AppMain.h"

#include <cstdio>
#include <memory>

#include "app/AppHost.h"
#include "app/AppOptions.h"
#include "app/InputWiring.h"
#include "app/OnlineRoomJoin.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "framework/StringFormat.h"
#include "scenes/AllScenes.h"

namespace app {

namespace {
// VARNHOLD_AUDIO: "sdl" plays through the SDL audio device also headless, "silent" plays
// nowhere also in a window; unset, the host's own (the device in a window, silence headless).
}  // namespace

int Main(const std::vector<std::string>& args) {
    AppOptions opts;
    if (auto err = ParseOptions(args, opts)) {
        std::fprintf(stderr, "app: %s\n%s", err->c_str(), Usage().c_str());
        return 2;
    }
    if (opts.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    if (!opts.dataDir.empty()) engine::Files::SetDataPath(opts.dataDir);
    // What a write killed part-way left behind is never a finished file.
    for (const auto& left : engine::Files::RemoveWriteLeftovers(engine::Files::DataPath()))
        engine::Log::Warning("removed " + left.string() + ", left by an interrupted write");
    // Before the first scene: layouts read the screen size as they are built.
    if (opts.width > 0 && opts.height > 0) engine::Screen::SetSize(opts.width, opts.height);

    scenes::RegisterAll();
    WireInputHooks();
    // A main menu or play session opened directly (--scene) takes its title from --title or
    // the stored one, where the game chooser would have set it.
    const std::string first = opts.scene.empty() ? kStartScene : opts.scene;
    if (opts.title > 0 || first == "MainMenu" || first == "Game") {
        if (!GameConfigs::configLoaded) GameConfigs::LoadConfig();
        const int titles = GameConfigs::numberRomInBundle();
        const int title = opts.title > 0 ? opts.title : GameConfigs::indexGame() + 1;
        if (title > titles) {
            std::fprintf(stderr, "app: there is no title %d (1 to %d)\n", title, titles);
            return 2;
        }
        GameConfigs::SetIndexGame(title - 1);
        GameConfigs::selectedRomName = StringFormat(GameConfigs::kChosenRomTemplate, title);
    }
    // --fast: game time moves a frame at a time, Unix time starting from now.
    engine::World world(
        opts.fast ? std::make_unique<engine::ManualClock>(engine::RealClock().UnixMs()) : nullptr);
    engine::AttachPrefsAutosave(world);

    if (!opts.scene.empty()) {
        if (!world.LoadSceneNow(opts.scene)) {
            std::fprintf(stderr, "app: no scene named '%s'\n", opts.scene.c_str());
            return 2;
        }
    } else if (engine::Scenes::Has(kStartScene)) {
        world.LoadSceneNow(kStartScene);
    } else {
        std::fprintf(stderr, "app: no scene named '%s' yet; starting with an empty world\n",
                     kStartScene);
    }

    if (opts.onlinePort > 0) {
        // Where the room dialogs will be: they set the lobby's answer on the hub the same way.
        auto* join = engine::GameObject::Create("OnlineRoomJoin")->AddComponent<OnlineRoomJoin>();
        join->lobby = {opts.onlineHost, opts.onlinePort, opts.onlineToken, 0};
    }
    return RunHost(world, opts, "app");
}

}  // namespace app
