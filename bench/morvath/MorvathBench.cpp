// Costs of the console core as the bridge pays them, through the library loaded at run time.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/io/Resources.h"
#include "platform/morvath/Rewind.h"
#include "platform/morvath/morvath_api.h"

namespace {

// Function pointers into the core library, null until Running fills them from dlsym. The API
// header supplies only their types, through decltype, so this program does not link against the
// library. ok turns true only once StartGameMorvath has returned non-zero; benchmarks check it
// through Ready before they call through a pointer.
struct Core {
#define MV(name) decltype(&::name) name = nullptr;
    MV(InitMorvath)
    MV(StartGameMorvath)
    MV(UpdateSinglePlayMorvath)
    MV(UpdateInputMorvath)
    MV(GetFrameBufferMorvath)
    MV(GetStateMorvath)
    MV(LZ4Compress)
    MV(LZ4DeCompress)
    MV(SetupGameReWindStateMorvath)
    MV(MorvathRewindMemoryBytes)
    MV(MorvathRewindFrames)
#undef MV
    bool ok = false;
};

std::string LibraryPath() {
    // A non-empty MORVATH_LIB wins. Otherwise the library is looked for in the lib directory
    // beside the executable's own, so /a/bin/bench gives /a/lib/libmorvathDX.so.
    if (const char* env = std::getenv("MORVATH_LIB"); env && *env) return env;
    std::error_code ec;
    // With ec a failed read gives an empty path instead of throwing, and the result is then the
    // relative lib/libmorvathDX.so.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path().parent_path() / "lib" / "libmorvathDX.so").string();
}

// The core with title 1 running and a little play behind it.
Core& Running() {
    // The initialiser runs once per process. The benchmarks share this one core, so its machine
    // state and settings carry over from one to the next, and a failed load is not tried again.
    static Core core = [] {
        Core c;
        void* h = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) return c;
#define MV(name) c.name = reinterpret_cast<decltype(&::name)>(dlsym(h, #name));
        MV(InitMorvath)
        MV(StartGameMorvath)
        MV(UpdateSinglePlayMorvath)
        MV(UpdateInputMorvath)
        MV(GetFrameBufferMorvath)
        MV(GetStateMorvath)
        MV(LZ4Compress)
        MV(LZ4DeCompress)
        MV(SetupGameReWindStateMorvath)
        MV(MorvathRewindMemoryBytes)
        MV(MorvathRewindFrames)
#undef MV
        auto rom = engine::Resources::LoadBytes("ROMS/R_1EN");
        // ok is still false here, so Ready skips the benchmarks although the pointers are filled.
        if (!rom) return c;
        c.InitMorvath();
        c.ok = c.StartGameMorvath(rom->data(), static_cast<int>(rom->size())) != 0;
        return c;
    }();
    return core;
}

// Pads that keep both players moving and pressing buttons.
void Play(Core& c, int i) {
    // Both pads start at zero in each call, so a button not set below counts as released.
    uint8_t p1[MORVATH_PAD_SIZE] = {}, p2[MORVATH_PAD_SIZE] = {};
    // Right is held for i from 0 to 39, left from 40 to 79, and so on; player two changes
    // direction every 30 steps.
    p1[(i / 40) % 2 ? MORVATH_BTN_LEFT : MORVATH_BTN_RIGHT] = 1;
    // Pressed for a single step at 0, 17, 34, so that every press is followed by a release.
    p1[MORVATH_BTN_X] = i % 17 == 0;
    p2[(i / 30) % 2 ? MORVATH_BTN_UP : MORVATH_BTN_DOWN] = 1;
    c.UpdateInputMorvath(p1, p2);
    c.UpdateSinglePlayMorvath();
}

// On false the caller must return at once, without entering its loop. The first call also loads
// the library and starts the game, which keeps that cost out of the timings.
bool Ready(benchmark::State& state) {
    if (Running().ok) return true;
    state.SkipWithError("libmorvathDX or the ROM could not be loaded");
    return false;
}

void BM_CoreStep(benchmark::State& state) {
    if (!Ready(state)) return;
    Core& c = Running();
    // Set explicitly because the core is shared and may hold another benchmark's rewind length.
    c.SetupGameReWindStateMorvath(0);
    int i = 0;
    for (auto _ : state) Play(c, i++);
}
BENCHMARK(BM_CoreStep);

void BM_CoreStepWithRewind(benchmark::State& state) {
    if (!Ready(state)) return;
    Core& c = Running();
    c.SetupGameReWindStateMorvath(15);
    int i = 0;
    for (auto _ : state) Play(c, i++);
    // Back to 0, or the benchmarks that run later on the same core would pay for the history too.
    c.SetupGameReWindStateMorvath(0);
}
BENCHMARK(BM_CoreStepWithRewind);

// The display frame's copy out of the core, against the plain copy it should stay near.
void BM_FrameCopy(benchmark::State& state) {
    if (!Ready(state)) return;
    Core& c = Running();
    Play(c, 0);
    std::vector<uint8_t> buffer(MORVATH_FRAME_SIZE);
    for (auto _ : state) {
        c.GetFrameBufferMorvath(buffer.data(), MORVATH_WIDTH, MORVATH_HEIGHT);
        benchmark::DoNotOptimize(buffer.data());
        // Makes the compiler assume the buffer is read, so the repeated copies are not dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MORVATH_FRAME_SIZE);
}
BENCHMARK(BM_FrameCopy);

// Copies as many bytes as BM_FrameCopy, so the two throughput figures compare directly.
void BM_Memcpy230400(benchmark::State& state) {
    std::vector<uint8_t> from(MORVATH_FRAME_SIZE, 7), to(MORVATH_FRAME_SIZE);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MORVATH_FRAME_SIZE);
}
BENCHMARK(BM_Memcpy230400);

// GetGameState with compression: two fresh arrays, the state, one LZ4 block.
void BM_GetStateCompressed(benchmark::State& state) {
    if (!Ready(state)) return;
    Core& c = Running();
    for (int i = 0; i < 300; ++i) Play(c, i);
    int64_t packed = 0;
    for (auto _ : state) {
        // Allocated inside the loop on purpose: the fresh, zero-filled arrays are part of the cost
        // measured.
        std::vector<uint8_t> raw(MORVATH_STATE_SIZE), out(MORVATH_STATE_SIZE);
        c.GetStateMorvath(raw.data());
        const int n = c.LZ4Compress(raw.data(), out.data(), MORVATH_STATE_SIZE, MORVATH_STATE_SIZE);
        // A result of zero or less gives an empty vector rather than a range that ends before it
        // begins.
        std::vector<uint8_t> result(out.begin(), out.begin() + (n > 0 ? n : 0));
        benchmark::DoNotOptimize(result.data());
        packed = n;
    }
    state.counters["compressed_bytes"] = static_cast<double>(packed);
}
BENCHMARK(BM_GetStateCompressed)->Unit(benchmark::kMicrosecond);

// The LZ4 decoding of a real compressed state, beside BM_GetStateCompressed.
void BM_LZ4DecompressState(benchmark::State& state) {
    if (!Ready(state)) return;
    Core& c = Running();
    for (int i = 0; i < 300; ++i) Play(c, i);
    std::vector<uint8_t> raw(MORVATH_STATE_SIZE), packed(MORVATH_STATE_SIZE),
        out(MORVATH_STATE_SIZE);
    c.GetStateMorvath(raw.data());
    const int n = c.LZ4Compress(raw.data(), packed.data(), MORVATH_STATE_SIZE, MORVATH_STATE_SIZE);
    // n is the input length for every decode below, so without a positive one there is nothing to
    // time.
    if (n <= 0) {
        state.SkipWithError("the state did not compress");
        return;
    }
    for (auto _ : state) {
        const int got = c.LZ4DeCompress(packed.data(), out.data(), n, MORVATH_STATE_SIZE);
        benchmark::DoNotOptimize(got);
        benchmark::ClobberMemory();
    }
    state.counters["compressed_bytes"] = n;
    // Throughput counts the decoded bytes, not the compressed ones.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MORVATH_STATE_SIZE);
}
BENCHMARK(BM_LZ4DecompressState)->Unit(benchmark::kMicrosecond);

// One frame's recording into a 15-second rewind history, over consecutive real states
// (target under 40 us).
void BM_RewindPush(benchmark::State& state) {
    if (!Ready(state)) return;
    Core& c = Running();
    constexpr int kStates = 240;
    std::vector<std::vector<uint8_t>> states(kStates, std::vector<uint8_t>(MORVATH_STATE_SIZE));
    // The states are captured before the timed loop, so the core's own steps are not counted in
    // the push.
    for (int i = 0; i < kStates; ++i) {
        Play(c, i);
        c.GetStateMorvath(states[i].data());
    }
    morvath::RewindHistory history;
    history.Setup(15);
    size_t i = 0;
    for (auto _ : state) {
        // After state 239 the index wraps to state 0, so one push in 240 follows a state that is
        // not its neighbour in play.
        history.Push(states[i++ % kStates].data());
        benchmark::ClobberMemory();
    }
    state.counters["history_frames"] = history.frames();
}
BENCHMARK(BM_RewindPush)->Unit(benchmark::kMicrosecond);

// Memory of a full 15-second history at 60 frames a second.
void BM_RewindHistory15s(benchmark::State& state) {
    if (!Ready(state)) return;
    Core& c = Running();
    int64_t bytes = 0, frames = 0;
    for (auto _ : state) {
        c.SetupGameReWindStateMorvath(15);
        // 1,020 steps, 120 more than the 900 frames that 15 seconds hold at 60 a second.
        for (int i = 0; i < 15 * 60 + 120; ++i) Play(c, i);
        // Both figures are read before the rewind length goes back to 0 below.
        bytes = c.MorvathRewindMemoryBytes();
        frames = c.MorvathRewindFrames();
    }
    c.SetupGameReWindStateMorvath(0);
    state.counters["history_bytes"] = static_cast<double>(bytes);
    state.counters["history_frames"] = static_cast<double>(frames);
    state.counters["bytes_per_frame"] =
        frames ? static_cast<double>(bytes) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_RewindHistory15s)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
