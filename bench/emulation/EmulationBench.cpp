// The display frame's cost through the bridge: the copy out of the core into the reused buffer
// and the upload into the screen texture, against a plain copy of one frame (target: Render
// within 2x of BM_Memcpy230400). The core delivers the rows in the texture's order, so Render is
// two block copies: BM_TwoMemcpy230400 is its floor, BM_UploadFrame the upload's share.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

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

// Render's floor: two plain copies through a middle buffer, as the frame goes from the core into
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
