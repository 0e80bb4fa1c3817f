// The calls the emulation thread makes while the main thread copies frames, hands over input
// and saves. Run under ThreadSanitizer.
#include <lz4.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "tests/emulation/BridgeFixture.h"

using namespace bridgetest;
using namespace std::chrono_literals;

TEST_F(BridgeTest, TheMainThreadCopiesFramesHandsInputAndSavesWhileTheCoreSteps) {
    std::atomic<bool> stop{false};
    std::thread emulation([&] {
        while (!stop.load()) emu->Update();
    });
    // The thread is already stepping, so the counter is read here as a base and progress is
    // measured from it.
    const uint32_t startFrame =
        static_cast<uint32_t>(emu->GetValueAt(MORVATH_RAM_FRAME, false, false));
    bool saved = false;
    for (int i = 0; i < 40; ++i) {
        const auto pads = Script(i);
        emu->UpdateInput(pads.first.data(), pads.second.data());
        emu->Render();
        EXPECT_GE(emu->GetByteAt(MORVATH_RAM_PLAYER1), 0);
        if (i == 10) emu->OnPause();
        if (i == 15) emu->OnResume();
        if (i == 20) saved = emu->SaveGame(Path("during.sav"));
        std::this_thread::sleep_for(8ms);
    }
    // The thread is joined before the last reads and the load, so they meet a core that nobody is
    // stepping.
    stop = true;
    emulation.join();
    EXPECT_TRUE(saved);
    // The loop sleeps at least 40 x 8 = 320 ms, about 40 of them paused, so more than five frames
    // is a loose bound.
    EXPECT_GT(static_cast<uint32_t>(emu->GetValueAt(MORVATH_RAM_FRAME, false, false)),
              startFrame + 5);
    EXPECT_TRUE(emu->LoadGame(Path("during.sav"), 0));
}
