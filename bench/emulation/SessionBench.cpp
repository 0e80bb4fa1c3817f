// The play session's costs on the main thread and the emulation thread, over the real core:
//   BM_FrameCopyUnderHostLock  the per-frame copy of the core's frame into the screen texture
//                              under the host's lock while the thread steps (target < 50 us)
//   BM_EmulationThreadCpu      the emulation thread's CPU time as a share of one core over a
//                              few seconds, paused (target < 5 %) and playing for comparison
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "emulation/session/CorvaneManager.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/ui/Image.h"
#include "framework/GameConfigs.h"
#include "framework/StringFormat.h"
#include "scenes/SessionManagers.h"

namespace {

namespace fs = std::filesystem;

// A session of title 1 in a world of its own, over a data directory of its own.
class Session {
public:
    Session() {
        dir_ = fs::temp_directory_path() / ("vh-session-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        engine::Files::SetDataPath(dir_);
        GameConfigs::LoadConfig();
        GameConfigs::SetIndexGame(0);
        GameConfigs::selectedRomName = StringFormat(GameConfigs::kChosenRomTemplate, 1);
        engine::Scenes::Register("BenchSession", [](engine::Scene&) {
            scenes::BuildSessionManagers();
            auto* root = engine::GameObject::Create("Corvane");
            auto* image =
                engine::GameObject::Create("Screen", root)->AddComponent<engine::RawImage>();
            root->AddComponent<CorvaneManager>()->mainTexture = image;
        });
        world_ = std::make_unique<engine::World>(std::make_unique<engine::ManualClock>());
        world_->LoadSceneNow("BenchSession");
        world_->Step(2);
        host_ = world_->FindObjectOfType<CorvaneManager>();
        // Past the start delay, the core steps at its own pace.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ~Session() {
        world_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    CorvaneManager& host() { return *host_; }

private:
    fs::path dir_;
    std::unique_ptr<engine::World> world_;
    CorvaneManager* host_ = nullptr;
};

void BM_FrameCopyUnderHostLock(benchmark::State& state) {
    Session session;
    CorvaneManager& host = session.host();
    if (host.State() != ConsoleState::Playing) {
        state.SkipWithError("the session did not start (is libmorvathDX built?)");
        return;
    }
    for (auto _ : state) {
        host.CopyFrame();
        benchmark::DoNotOptimize(host.GetRawImgData().data());
    }
}
BENCHMARK(BM_FrameCopyUnderHostLock)->Unit(benchmark::kMicrosecond);

double ThreadCpuSeconds(std::thread& thread) {
    clockid_t clock;
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0) return -1;
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Arg 1: paused, 0: playing.
void BM_EmulationThreadCpu(benchmark::State& state) {
    Session session;
    CorvaneManager& host = session.host();
    if (host.State() != ConsoleState::Playing) {
        state.SkipWithError("the session did not start (is libmorvathDX built?)");
        return;
    }
    if (state.range(0)) host.PauseGame();
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = ThreadCpuSeconds(host.corvaneThread);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        share = (ThreadCpuSeconds(host.corvaneThread) - cpu0) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent_of_one_core"] = share * 100;
}
BENCHMARK(BM_EmulationThreadCpu)
    ->ArgName("paused")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
