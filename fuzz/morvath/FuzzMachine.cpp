/*
 * Builds one small fixed ROM in memory and runs untrusted machine states against it. The ROM is
 * made and parsed at the first call that needs it, then shared by the ID lookup and the state
 * runner, so a state sealed with that ID meets the ROM it will run on.
 */
#include "fuzz/morvath/FuzzMachine.h"

#include <vector>

#include "platform/morvath/Machine.h"
#include "platform/morvath/Rom.h"

namespace morvath::fuzz {

namespace {
struct TestRom {
    std::vector<uint8_t> image;
    RomLayout layout;
    TestRom() {
        std::vector<uint8_t> params(kParamsSize, 0);
        params[0] = 3;
        params[1] = 2;
        params[2] = 4;
        params[3] = 64;
        params[4] = 5;
        params[5] = 0x99;
        std::vector<uint8_t> tiles(kMaxTilesSize);
        // 37 is odd, so the tile bytes take all 256 values before the pattern repeats.
        for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>(i * 37);
        image = BuildRom(7, "FUZZ", "EN",
                         {{kSecParams, params},
                          {kSecPalette, std::vector<uint8_t>(kPaletteSize, 0x80)},
                          {kSecTiles, tiles},
                          {kSecMap, std::vector<uint8_t>(kMapSize, 0xFF)},
                          {kSecSprites, std::vector<uint8_t>(kSpritesSize, 0x5A)},
                          {kSecMelody, {0xFF, 0xFF, 0, 0}}});
        layout = *ParseRom(image.data(), image.size());
    }
};
const TestRom& Rom() {
    static const TestRom rom;
    return rom;
}
}  // namespace

uint32_t TestRomId() {
    return Rom().layout.id;
}

void RunState(uint8_t* state) {
    static std::vector<uint8_t> frame(kFrameSize);
    int16_t pcm[kSamplesPerFrame];
    const TestRom& rom = Rom();
    const uint16_t pads[] = {0, 0x1FFF, 0x0041, 0x0F3C};
    // The second pad list runs backwards: the pairs are (0, 0x0F3C), (0x1FFF, 0x0041) and then the
    // same two swapped.
    for (int i = 0; i < 4; ++i)
        StepMachine(state, rom.image.data(), rom.layout, pads[i], pads[3 - i], pcm);
    RenderFrame(state, frame.data());
}

}  // namespace morvath::fuzz
