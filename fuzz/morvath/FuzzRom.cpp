// ROM images as the core takes them from the game's files, each valid one run for a few frames
// from reset with every pad pattern.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/morvath/Bytes.h"
#include "platform/morvath/Machine.h"
#include "platform/morvath/Rom.h"

using namespace morvath;

namespace {
// The input with its size and checksum made right, so mutations reach the sections behind them.
std::vector<uint8_t> Resealed(const uint8_t* data, size_t size) {
    std::vector<uint8_t> rom(data, data + size);
    if (rom.size() < kRomHeaderSize) return rom;
    Wr32(&rom[12], static_cast<uint32_t>(rom.size()));
    Wr32(&rom[kRomCrcOffset], 0);
    Wr32(&rom[kRomCrcOffset],
         static_cast<uint32_t>(crc32(0, rom.data(), static_cast<uInt>(rom.size()))));
    return rom;
}

void Run(const std::vector<uint8_t>& rom, const RomLayout& layout) {
    static std::vector<uint8_t> state(kStateSize), frame(kFrameSize);
    int16_t pcm[kSamplesPerFrame];
    ResetMachine(state.data(), rom.data(), layout);
    const uint16_t pads[] = {0, 0x1FFF, 0x0041, 0x0F3C, 0x0800, 0x0400};
    for (int i = 0; i < 6; ++i)
        StepMachine(state.data(), rom.data(), layout, pads[i], pads[5 - i], pcm);
    RenderFrame(state.data(), frame.data());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kRomMaxSize) return 0;
    const std::vector<uint8_t> as(data, data + size);
    for (const auto& rom : {as, Resealed(data, size)})
        if (auto layout = ParseRom(rom.data(), rom.size())) {
            if (layout->id != Rd32(&rom[kRomCrcOffset])) __builtin_trap();
            Run(rom, *layout);
        }
    return 0;
}
