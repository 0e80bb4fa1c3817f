// Time per frame of the software renderer at 1280 x 720 on one core: a typical menu (one
// canvas, 40 buttons with icons and labels, a title) and the game screen with each filter.
// Target: under 4 ms a frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/gfx/render/Fonts.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/io/Device.h"
#include "tests/engine/render/RenderScenes.h"

namespace {

using namespace engine;
namespace scenes = vh::test::scenes;

struct Frame {
    std::unique_ptr<World> world;
    SoftwareRenderer renderer;
    Frame() : world(std::make_unique<World>(std::make_unique<ManualClock>())) {
        Screen::SetSize(1280, 720);
    }
    void Run(benchmark::State& state) {
        world->Step();
        renderer.Render();  // warm the glyph cache
        for (auto _ : state) {
            renderer.Render();
            benchmark::DoNotOptimize(renderer.frame().GetRawTextureData().data());
        }
    }
};

void BM_Menu40Widgets(benchmark::State& state) {
    Frame f;
    scenes::BuildMenu(40);
    f.Run(state);
    state.counters["glyphs"] = f.renderer.stats().glyphs;
    state.counters["items"] = f.renderer.stats().uiItems;
    if (!Fonts::Instance().available()) state.SetLabel("no font: text not drawn");
}
BENCHMARK(BM_Menu40Widgets)->Unit(benchmark::kMillisecond);

void BM_GameScreen(benchmark::State& state) {
    Frame f;
    auto filter = static_cast<scenes::Filter>(state.range(0));
    bool pixelPerfect = state.range(1) != 0;
    scenes::BuildGameScreen(filter, pixelPerfect);
    static const char* kNames[] = {"point", "bilinear", "scanlines"};
    state.SetLabel(std::string(kNames[state.range(0)]) + (pixelPerfect ? " pixel-perfect" : ""));
    f.Run(state);
}
BENCHMARK(BM_GameScreen)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"filter", "pixelPerfect"})
    ->Unit(benchmark::kMillisecond);

// The game screen under a dialog with a dim overlay: the screen a paused game shows.
void BM_GameScreenUnderDialog(benchmark::State& state) {
    Frame f;
    scenes::BuildGameScreen(scenes::Filter::Smooth, false);
    scenes::BuildDialogScene();
    f.Run(state);
}
BENCHMARK(BM_GameScreenUnderDialog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
