// Frame loop costs:
//   BM_Tick                 one Tick with 2,000 live components and 200 waiting routines
//                           (target under 0.2 ms)
//   BM_GameLikeTick         a Game-like scene: a camera, a canvas, 10 touch controls (each asks
//                           for the main camera every frame) and 2,000 components in all
//                           (target under 0.2 ms)
//   BM_TickPerComponent     Tick time per component at 1k, 10k and 100k components; and
//   BM_TickFlatness         the three in one run, with the largest over the smallest (target
//                           within 1.5x)
//   BM_DestroyChildren      destroying a parent with 10k and 100k children (targets 5 ms and
//                           50 ms)
//   BM_BuildScene           building and waking a 500-object scene (target under 5 ms)
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "input/SpritesRender.h"

using namespace engine;

namespace {

struct Counter : Component {
    int n = 0;
    void Update() override { ++n; }
};

// A component with no per-frame work, as most UI parts are.
struct Idle : Component {
    int value = 0;
};

struct Waiter : Component {
    Routine Wait() {
        for (;;) co_await Seconds(1000);
    }
    void Start() override { StartCoroutine(Wait()); }
};

size_t LiveComponents(World& world) {
    return world.FindObjectsOfType<Component>(true).size();
}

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

// The Game scene's shape: a camera tagged "MainCamera", a canvas of images and labels, 10
// touch-control visuals (a label, a sprite renderer and its fit, which asks for the main
// camera in every LateUpdate), and components with and without per-frame work up to 2,000.
void BuildGameLike(World& world, int total) {
    auto* camObj = world.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->AddComponent<Camera>();
    auto* canvasObj = world.CreateObject("Canvas");
    canvasObj->AddComponent<Canvas>();
    auto tex = Texture2D::Create(64, 64);
    auto sprite = Sprite::Create(tex, {0, 0, 64, 64});
    for (int i = 0; i < 10; ++i) {
        auto* control = world.CreateObject("Control", canvasObj);
        control->rect().sizeDelta = {120, 120};
        control->rect().anchoredPosition = {-500.0f + 100 * i, -250};
        static std::vector<std::unique_ptr<SpritesRender>> visuals;
        visuals.push_back(std::make_unique<SpritesRender>());
        visuals.back()->_idleSprite = sprite;
        visuals.back()->Create("Visual", control, 10 + i);
    }
    for (int i = 0; i < 150; ++i) {
        auto* item = world.CreateObject("Item", canvasObj);
        item->AddComponent<Image>();
        world.CreateObject("Label", item)->AddComponent<Text>()->text = "label";
    }
    auto* logic = world.CreateObject("Logic");
    while (LiveComponents(world) < static_cast<size_t>(total)) {
        auto* o = world.CreateObject("o", logic);
        if (LiveComponents(world) % 4 == 0)
            o->AddComponent<Counter>();
        else
            o->AddComponent<Idle>();
    }
}

void BM_GameLikeTick(benchmark::State& state) {
    Screen::SetSize(1280, 720);
    World world(std::make_unique<ManualClock>());
    BuildGameLike(world, 2000);
    world.Step(2);
    for (auto _ : state) world.Step(1);
    state.counters["components"] = static_cast<double>(LiveComponents(world));
}
BENCHMARK(BM_GameLikeTick)->Unit(benchmark::kMicrosecond);

// A world of n objects under one root, each with one counting component.
void BuildCounters(World& world, int n) {
    auto* root = world.CreateObject("root");
    for (int i = 0; i < n; ++i) world.CreateObject("c", root)->AddComponent<Counter>();
    world.Step(2);
}

void BM_TickPerComponent(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World world(std::make_unique<ManualClock>());
    BuildCounters(world, n);
    for (auto _ : state) world.Step(1);
    // Seconds per component (shown with an SI prefix: "5n" is 5 ns).
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_TickPerComponent)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Median Tick time per component of a fresh world of n components.
double TickNsPerComponent(int n) {
    World world(std::make_unique<ManualClock>());
    BuildCounters(world, n);
    const int rounds = n >= 100000 ? 100 : 400;
    std::vector<double> samples;
    samples.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        auto t0 = vh::bench::Clock::now();
        world.Step(1);
        samples.push_back(vh::bench::Seconds(t0, vh::bench::Clock::now()));
    }
    return vh::bench::Quantile(samples, 0.5) * 1e9 / n;
}

void BM_TickFlatness(benchmark::State& state) {
    double a = 0, b = 0, c = 0;
    for (auto _ : state) {
        a = TickNsPerComponent(1000);
        b = TickNsPerComponent(10000);
        c = TickNsPerComponent(100000);
    }
    state.counters["ns_1k"] = a;
    state.counters["ns_10k"] = b;
    state.counters["ns_100k"] = c;
    state.counters["max_over_min"] = std::max({a, b, c}) / std::min({a, b, c});
}
BENCHMARK(BM_TickFlatness)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DestroyChildren(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World world(std::make_unique<ManualClock>());
    for (auto _ : state) {
        state.PauseTiming();
        auto* parent = world.CreateObject("parent");
        for (int i = 0; i < n; ++i) world.CreateObject("child", parent)->AddComponent<Idle>();
        world.Step(1);
        state.ResumeTiming();
        world.Destroy(parent);
        world.Step(1);
    }
    state.counters["children"] = n;
}
BENCHMARK(BM_DestroyChildren)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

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
