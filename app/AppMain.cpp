#include "app/AppMain.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "app/AppOptions.h"
#include "app/InputWiring.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/desktop/DesktopHost.h"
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
std::optional<std::function<std::unique_ptr<engine::AudioOutput>()>> AudioFromEnvironment() {
    const char* v = std::getenv("VARNHOLD_AUDIO");
    if (!v || !*v) return std::nullopt;
    const std::string choice = v;
    if (choice == "sdl") return &engine::desktop::MakeSdlAudioOutput;
    if (choice == "silent")
        return []() -> std::unique_ptr<engine::AudioOutput> {
            return std::make_unique<engine::SilentAudioOutput>();
        };
    std::fprintf(stderr, "app: VARNHOLD_AUDIO is 'sdl' or 'silent', not '%s'; ignored\n", v);
    return std::nullopt;
}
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
    // Before the first scene: layouts read the screen size as they are built.
    if (opts.width > 0 && opts.height > 0) engine::Screen::SetSize(opts.width, opts.height);

    scenes::RegisterAll();
    WireInputHooks();
    // The game chooser's part until the front end exists: the title and its ROM for the main
    // menu's play sessions or a play session started directly.
    const std::string first = opts.scene.empty() ? kStartScene : opts.scene;
    if (opts.title > 0 || first == kStartScene || first == "Game") {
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
    engine::World world;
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

    engine::desktop::HostOptions host;
    host.mode =
        opts.headless ? engine::desktop::HostMode::Headless : engine::desktop::HostMode::Auto;
    host.frames = opts.frames;
    host.screenshotPath = opts.screenshot;
    host.screenshotFrame = opts.atFrame;
    if (auto audio = AudioFromEnvironment()) host.audioOutput = std::move(*audio);
    auto runner = engine::desktop::OpenHost(world, std::move(host));
    for (const ScriptedKey& k : opts.keys) {
        runner->ScheduleKey(k.from, k.key, true);
        runner->ScheduleKey(k.to, k.key, false);
    }
    std::printf("app: %s\n", runner->windowed() ? ("window (" + runner->videoDriver() + ")").c_str()
                                                : "headless");
    auto res = runner->Run();
    std::printf("app: ran %lld frames\n", static_cast<long long>(res.frames));
    if (!opts.screenshot.empty()) {
        if (!res.screenshotWritten) {
            std::fprintf(stderr, "app: no screenshot: %s\n", res.screenshotError.c_str());
            return 1;
        }
        std::printf("app: screenshot written to %s\n", opts.screenshot.c_str());
    }
    return 0;
}

}  // namespace app
