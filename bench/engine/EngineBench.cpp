// Frame loop costs: one Tick with 2,000 live components and 200 waiting routines (target under
// 0.2 ms), and building and waking a 500-object scene (target under 5 ms).
#include <benchmark/benchmark.h>

#include "engine/core/World.h"

using namespace engine;

namespace {

struct Counter : Component {
    int n = 0;
    void Update() override { ++n; }
};

struct Waiter : Component {
    Routine Wait() {
        for (;;) co_await Seconds(1000);
    }
    void Start() override { StartCoroutine(Wait()); }
};

void BM_Tick(benchmark::State& state) {
    World world(std::make_unique<ManualClock>());
    auto* root = world.CreateObject("root");
    for (int i = 0; i < 2000; ++i) world.CreateObject("c", root)->AddComponent<Counter>();
    for (int i = 0; i < 200; ++i) world.CreateObject("w", root)->AddComponent<Waiter>();
    world.Step(2);
    for (auto _ : state) world.Step(1);
    state.counters["components"] = 2200;
    state.counters["routines"] = static_cast<double>(world.routineCount());
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

void BM_BuildScene(benchmark::State& state) {
    Scenes::Register("Bench500", [](Scene&) {
        auto* canvas = GameObject::Create("Canvas");
        for (int i = 0; i < 49; ++i) {
            auto* group = GameObject::Create("group", canvas);
            group->AddComponent<Counter>();
            for (int j = 0; j < 9; ++j) GameObject::Create("item", group)->AddComponent<Counter>();
        }
        for (int i = 0; i < 9; ++i) GameObject::Create("extra")->AddComponent<Counter>();
    });
    World world(std::make_unique<ManualClock>());
    for (auto _ : state) {
        world.LoadSceneNow("Bench500");
        benchmark::DoNotOptimize(world.objectCount());
    }
    state.counters["objects"] = static_cast<double>(world.objectCount());
}
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
