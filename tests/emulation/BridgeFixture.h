#pragma once

// A play session's emulator over the real core: a fresh machine running title 1 for each test,
// in a world with a data directory of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emulation/session/TolvoMarquel.h"
#include "tests/platform/morvath/MorvathTestKit.h"
#include "tests/support/WorldFixture.h"

namespace bridgetest {

using Bytes = std::vector<uint8_t>;
using mvtest::Pad;
using mvtest::Press;

// Pads that keep both players moving and firing, different on every frame of a stretch.
inline std::pair<Pad, Pad> Script(int i) {
    Pad p1 = Press({(i / 7) % 2 ? MORVATH_BTN_LEFT : MORVATH_BTN_RIGHT, MORVATH_BTN_DOWN});
    if (i % 5 == 0) p1[MORVATH_BTN_A] = 1;
    Pad p2 = Press({(i / 5) % 2 ? MORVATH_BTN_UP : MORVATH_BTN_RIGHT});
    if (i % 3 == 0) p2[MORVATH_BTN_B] = 1;
    return {p1, p2};
}

inline Bytes ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& p, const Bytes& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class BridgeTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        rom = mvtest::RomBytes("ROMS/R_1EN");
        ASSERT_FALSE(rom.empty());
        emu = std::make_unique<TolvoMarquel>();
        emu->Init();
        ASSERT_TRUE(emu->StartGame(rom, static_cast<int>(rom.size())));
    }
    void TearDown() override {
        if (emu) emu->Destroyed();
        WorldTest::TearDown();
    }

    // One frame on the calling thread with the pads of script(i), then the frame copy.
    void Frame(const std::pair<Pad, Pad>& pads) {
        emu->UpdateInput(pads.first.data(), pads.second.data());
        emu->UpdateSinglePlayer();
        emu->Render();
    }
    // n frames of Script from `from` on; returns a hash of each frame shown.
    std::vector<uint64_t> Run(int n, int from = 0) {
        std::vector<uint64_t> frames;
        for (int i = 0; i < n; ++i) {
            Frame(Script(from + i));
            frames.push_back(mvtest::Hash(emu->GetFrameBuffer()));
        }
        return frames;
    }
    Bytes State() { return *emu->GetGameState(false); }
    std::string Path(const std::string& name) { return (data_->path() / name).string(); }

    Bytes rom;
    std::unique_ptr<TolvoMarquel> emu;
};

}  // namespace bridgetest
