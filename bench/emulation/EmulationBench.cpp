// The display frame's cost through the bridge: the core's frame into the screen texture,
// against a plain copy of one frame. BM_RenderVsMemcpy times the two in turn in one run and
// reports Render's median over memcpy's (target: at most 1.3x); BM_TwoMemcpy230400 is what two
// block copies through a middle buffer cost.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchStats.h"
#include "emulation/session/TolvoMarquel.h"
#include "engine/io/Resources.h"

namespace {

// Title 1 running with some play behind it, so the frame is not a blank screen.
TolvoMarquel* Running() {
    static TolvoMarquel* emu = [] {
        auto* e = new TolvoMarquel();
        e->Init();
        const auto rom = engine::Resources::LoadBytes("ROMS/R_1EN");
        if (!rom || !e->StartGame(*rom, static_cast<int>(rom->size())))
            return static_cast<TolvoMarquel*>(nullptr);
        uint8_t pad[TolvoMarquel::PAD_SIZE] = {};
        for (int i = 0; i < 120; ++i) {
            pad[11] = (i / 30) % 2;  // right, now and then
            e->UpdateInput(pad, nullptr);
            e->UpdateSinglePlayer();
        }
        return e;
    }();
    return emu;
}

void BM_Render(benchmark::State& state) {
    TolvoMarquel* emu = Running();
    if (!emu) {
        state.SkipWithError("libmorvathDX or the ROM could not be loaded");
        return;
    }
    for (auto _ : state) {
        emu->Render();
        benchmark::DoNotOptimize(emu->curTexture->GetRawTextureData().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TolvoMarquel::FRAME_SIZE);
}
BENCHMARK(BM_Render);

void BM_Memcpy230400(benchmark::State& state) {
    std::vector<uint8_t> from(TolvoMarquel::FRAME_SIZE, 7), to(TolvoMarquel::FRAME_SIZE);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TolvoMarquel::FRAME_SIZE);
}
BENCHMARK(BM_Memcpy230400);

void BM_RenderVsMemcpy(benchmark::State& state) {
    TolvoMarquel* emu = Running();
    if (!emu) {
        state.SkipWithError("libmorvathDX or the ROM could not be loaded");
        return;
    }
    std::vector<uint8_t> from(TolvoMarquel::FRAME_SIZE, 7), to(TolvoMarquel::FRAME_SIZE);
    double ratio = 0, render = 0, copy = 0;
    for (auto _ : state) {
        ratio = vh::bench::PairedRatio(
            2000,
            [&] {
                emu->Render();
                benchmark::ClobberMemory();
            },
            [&] {
                std::memcpy(to.data(), from.data(), to.size());
                benchmark::DoNotOptimize(to.data());
                benchmark::ClobberMemory();
            },
            &render, &copy);
    }
    state.counters["render_us"] = render * 1e6;
    state.counters["memcpy_us"] = copy * 1e6;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_RenderVsMemcpy)->Iterations(1)->Unit(benchmark::kMillisecond);

// Two plain copies through a middle buffer, as the frame goes from the core into
// the reused buffer and on into the texture.
void BM_TwoMemcpy230400(benchmark::State& state) {
    std::vector<uint8_t> core(TolvoMarquel::FRAME_SIZE, 7), buffer(TolvoMarquel::FRAME_SIZE),
        texture(TolvoMarquel::FRAME_SIZE);
    for (auto _ : state) {
        std::memcpy(buffer.data(), core.data(), buffer.size());
        std::memcpy(texture.data(), buffer.data(), texture.size());
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TolvoMarquel::FRAME_SIZE);
}
BENCHMARK(BM_TwoMemcpy230400);

// Render's second half alone: the upload of a frame into the texture.
void BM_UploadFrame(benchmark::State& state) {
    TolvoMarquel* emu = Running();
    if (!emu) {
        state.SkipWithError("libmorvathDX or the ROM could not be loaded");
        return;
    }
    const std::vector<uint8_t> frame = emu->GetFrameBuffer();
    for (auto _ : state) {
        TolvoMarquel::UploadFrame(frame, *emu->curTexture);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TolvoMarquel::FRAME_SIZE);
}
BENCHMARK(BM_UploadFrame);

}  // namespace

BENCHMARK_MAIN();
