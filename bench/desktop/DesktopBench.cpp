// The desktop app in a window (run under a display, e.g. xvfb-run; skipped without one):
//   BM_PausedGameInWindow  the "Game" scene paused behind its pause menu in a window at the
//                          real frame rate: the main thread's and the emulation thread's CPU
//                          time as a share of one core over three seconds (targets under 5 %
//                          and under 1 %)
//   BM_StartToFirstFrame   from an empty process state (no world, no SDL) to the first frame
//                          shown in the window, with the machine's own sound set-up (target
//                          under 80 ms with no sound device)
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/InputWiring.h"
#include "bench/BenchStats.h"
#include "emulation/play/DialogPause.h"
#include "emulation/play/PlayGameScene.h"
#include "emulation/session/CorvaneManager.h"
#include "engine/core/World.h"
#include "engine/desktop/DesktopHost.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "framework/StringFormat.h"
#include "scenes/AllScenes.h"

namespace {

namespace fs = std::filesystem;

// Points the process-wide data path, game configuration and preferences at a temporary directory
// for its lifetime. Declare it before the world, so that the directory is removed only after the
// world is gone.
struct DataDir {
    fs::path dir;
    DataDir() {
        // The process id keeps two runs at the same time apart; what an earlier process with the
        // same id left is cleared next.
        dir = fs::temp_directory_path() / ("vh-desktop-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Files::SetDataPath(dir);
        // Both benchmarks build a DataDir in one process, so the static's initializer limits
        // registration to the first.
        static bool registered = [] {
            scenes::RegisterAll();
            WireInputHooks();
            return true;
        }();
        (void)registered;
        if (!GameConfigs::configLoaded) GameConfigs::LoadConfig();
        GameConfigs::SetIndexGame(0);
        GameConfigs::selectedRomName = StringFormat(GameConfigs::kChosenRomTemplate, 1);
        engine::Prefs::SetInt(PlayGameScene::kTutorialDonePref, 1);
        engine::Prefs::SetInt(DialogPause::kTutorialDonePref, 1);
    }
    ~DataDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Seconds on any POSIX clock, so it serves for wall time too; a failed read gives 0.
double ThreadCpu(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

bool Display(benchmark::State& state) {
    if (engine::desktop::DisplayAvailable()) return true;
    state.SkipWithError("no display (run under xvfb-run)");
    return false;
}

void BM_PausedGameInWindow(benchmark::State& state) {
    if (!Display(state)) return;
    // 300 frames, about 5 s: the first 2 s cover loading and pausing and stay out of the figures.
    constexpr int kSettle = 120, kMeasured = 180;  // frames at 60 a second
    double mainShare = 0, emuShare = 0;
    for (auto _ : state) {
        DataDir data;
        engine::Screen::SetSize(1280, 720);
        engine::World world;
        world.LoadSceneNow("Game");
        engine::desktop::HostOptions options;
        options.mode = engine::desktop::HostMode::Window;
        options.frames = kSettle + kMeasured;
        auto host = engine::desktop::OpenHost(world, options);
        if (!host->windowed()) {
            state.SkipWithError("the window did not open");
            return;
        }
        // Pressed at frame 30 and released at 31, which leaves about 90 frames for the pause to
        // settle before measuring starts at 120.
        host->ScheduleKey(30, engine::Key::Escape, true);
        host->ScheduleKey(31, engine::Key::Escape, false);
        double main0 = 0, emu0 = 0, wall0 = 0;
        clockid_t emuClock{};
        bool haveEmu = false;
        auto hook = world.AddHook(engine::World::Phase::Late, [&] {
            const uint64_t f = world.frameCount();
            // Samples at frames 120 and 299 only, one short of the frame limit: 179 intervals,
            // about 2.98 s.
            if (f != kSettle && f != kSettle + kMeasured - 1) return;
            if (f == kSettle) {
                auto* session = world.FindObjectOfType<CorvaneManager>();
                // A thread that is not joinable has no valid handle to ask for a clock; the
                // emulation share then stays 0.
                haveEmu =
                    session && session->corvaneThread.joinable() &&
                    pthread_getcpuclockid(session->corvaneThread.native_handle(), &emuClock) == 0;
            }
            // This clock belongs to the calling thread, so it must be read in the hook, on the
            // thread that runs the host.
            const double main = ThreadCpu(CLOCK_THREAD_CPUTIME_ID);
            const double emu = haveEmu ? ThreadCpu(emuClock) : 0;
            const double wall = ThreadCpu(CLOCK_MONOTONIC);
            if (f == kSettle) {
                main0 = main, emu0 = emu, wall0 = wall;
            } else {
                // CPU seconds over wall seconds: 0.09 s used in 2.98 s gives 0.03, reported as 3
                // %.
                mainShare = (main - main0) / (wall - wall0);
                emuShare = (emu - emu0) / (wall - wall0);
            }
        });
        host->Run();
        // The hook captures locals of this iteration by reference, so it goes before they do.
        world.RemoveHook(hook);
        auto* session = world.FindObjectOfType<CorvaneManager>();
        // Shares taken from a game still running would pass for paused ones, so the run is marked
        // as an error instead.
        if (!session || session->State() != ConsoleState::Pausing)
            state.SkipWithError("the game did not pause");
    }
    state.counters["main_thread_percent"] = mainShare * 100;
    state.counters["emulation_thread_percent"] = emuShare * 100;
}
BENCHMARK(BM_PausedGameInWindow)->Iterations(1)->Unit(benchmark::kSecond);

// DataDir stands outside the loop, so registration and configuration are not timed. The inner
// block destroys host and world after the sample is taken, which keeps teardown out of the time
// and gives the next iteration a fresh world.
void BM_StartToFirstFrame(benchmark::State& state) {
    if (!Display(state)) return;
    DataDir data;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = vh::bench::Clock::now();
        {
            engine::Screen::SetSize(1280, 720);
            engine::World world;
            world.LoadSceneNow("MainMenu");
            engine::desktop::HostOptions options;
            options.mode = engine::desktop::HostMode::Window;
            options.frames = 1;
            auto host = engine::desktop::OpenHost(world, options);
            host->Run();
            samples.push_back(vh::bench::Seconds(t0, vh::bench::Clock::now()));
            state.SetIterationTime(samples.back());
        }
    }
    state.counters["median_ms"] = vh::bench::Quantile(samples, 0.5) * 1e3;
}
// Manual time reports only the seconds set in the loop. With five samples the median is the third
// smallest: rank 0.5 * 4 + 0.5 = 2.5, cut to index 2.
BENCHMARK(BM_StartToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
