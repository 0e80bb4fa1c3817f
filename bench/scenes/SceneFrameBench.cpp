// Whole frames of the app's real scenes on the main thread: the world's frame (input, Tick)
// and the software renderer's full drawing of it, at 1280 x 720 and 1920 x 1080:
//   BM_GameFrame         the "Game" scene playing title 1 over the real core
//   BM_PauseMenuFrame    the same with the pause menu open
//   BM_MainMenuDialogs   the main menu with four dialogs open (one over the other)
// Target: a p90 under 4 ms each (counter p90_ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/InputWiring.h"
#include "bench/BenchStats.h"
#include "emulation/play/DialogPause.h"
#include "emulation/play/PlayGameScene.h"
#include "engine/core/World.h"
#include "engine/host/Host.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/StringFormat.h"
#include "scenes/AllScenes.h"

namespace {

namespace fs = std::filesystem;

// The app's set-up (as app::Main does it) over a data directory of its own, one world a
// benchmark run.
class App {
public:
    App(int width, int height) {
        dir_ = fs::temp_directory_path() / ("vh-scene-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::Files::SetDataPath(dir_);
        engine::Screen::SetSize(width, height);
        static bool registered = [] {
            scenes::RegisterAll();
            WireInputHooks();
            return true;
        }();
        (void)registered;
        if (!GameConfigs::configLoaded) GameConfigs::LoadConfig();
        GameConfigs::SetIndexGame(0);
        GameConfigs::selectedRomName = StringFormat(GameConfigs::kChosenRomTemplate, 1);
        // The first-run walk-throughs are seen.
        engine::Prefs::SetInt(PlayGameScene::kTutorialDonePref, 1);
        engine::Prefs::SetInt(DialogPause::kTutorialDonePref, 1);
        world_ = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>());
        host_ = std::make_unique<engine::host::HeadlessHost>(*world_);
    }
    ~App() {
        host_.reset();
        world_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    engine::World& world() { return *world_; }
    engine::host::HeadlessHost& host() { return *host_; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) host_->Frame();
    }
    void Key(engine::Key key) {
        const int64_t next = static_cast<int64_t>(world_->frameCount()) + 1;
        host_->ScheduleKey(next, key, true);
        host_->ScheduleKey(next + 1, key, false);
        Frames(2);
    }

    // Frames as the benchmark's iterations: the world's frame, then a full drawing.
    void Measure(benchmark::State& state) {
        std::vector<double> samples;
        for (auto _ : state) {
            auto t0 = vh::bench::Clock::now();
            host_->Frame();
            const auto& frame = host_->renderer().Render();
            benchmark::DoNotOptimize(frame.GetRawTextureData().data());
            const double s = vh::bench::Seconds(t0, vh::bench::Clock::now());
            samples.push_back(s);
            state.SetIterationTime(s);
        }
        vh::bench::ReportFrameTimes(state, samples);
        state.counters["ui_items"] = host_->renderer().stats().uiItems;
    }

private:
    fs::path dir_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::host::HeadlessHost> host_;
};

int Width(const benchmark::State& state) {
    return state.range(0) == 1080 ? 1920 : 1280;
}

void BM_GameFrame(benchmark::State& state) {
    App app(Width(state), static_cast<int>(state.range(0)));
    engine::InputSystem::AddTouchscreen();
    app.world().LoadSceneNow("Game");
    app.Frames(60);
    app.Measure(state);
}

void BM_PauseMenuFrame(benchmark::State& state) {
    App app(Width(state), static_cast<int>(state.range(0)));
    engine::InputSystem::AddTouchscreen();
    app.world().LoadSceneNow("Game");
    app.Frames(30);
    app.Key(engine::Key::Escape);
    app.Frames(60);  // the menu's opening animation and the dim's fade are over
    app.Measure(state);
}

void BM_MainMenuDialogs(benchmark::State& state) {
    App app(Width(state), static_cast<int>(state.range(0)));
    app.world().LoadSceneNow("MainMenu");
    app.Frames(10);
    for (int i = 0; i < 4; ++i) {
        if (auto* gm = GameManager::instance())
            gm->CreateYesNoDialog("", "Question " + std::to_string(i + 1),
                                  "One of four questions open at once.", "Yes", "No", nullptr,
                                  nullptr, true, true, nullptr);
        app.Frames(5);
    }
    app.Frames(60);
    app.Measure(state);
}

#define SCENE_BENCH(fn)                                                           \
    BENCHMARK(fn)->ArgName("height")->Arg(720)->Arg(1080)->UseManualTime()->Unit( \
        benchmark::kMillisecond)
SCENE_BENCH(BM_GameFrame);
SCENE_BENCH(BM_PauseMenuFrame);
SCENE_BENCH(BM_MainMenuDialogs);

}  // namespace

BENCHMARK_MAIN();
