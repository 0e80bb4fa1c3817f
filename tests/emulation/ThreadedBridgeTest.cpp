// The calls the emulation thread makes while the main thread copies frames, hands over input
// and saves; and the online lockstep path through the session hub. Run under ThreadSanitizer.
#include <lz4.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "multiplayer/MultiplayerManager.h"
#include "tests/emulation/BridgeFixture.h"

using namespace bridgetest;
using namespace std::chrono_literals;

namespace {

// The server's step k carries new input on every fourth step.
bool StepHasInput(int k) {
    return k > 0 && k % 4 == 1;
}

FrameInfo StepInfo(int k) {
    const auto pads = Script(k);
    FrameInfo f;
    f.input1 = Bytes(pads.first.begin(), pads.first.end());
    if (k % 8 == 1) f.input2 = Bytes(pads.second.begin(), pads.second.end());
    return f;
}

struct ReadyListener {
    void OnEvent(MultiEvent e, const std::any&) { seen.push_back(e); }
    std::vector<MultiEvent> seen;
};

}  // namespace

TEST_F(BridgeTest, TheMainThreadCopiesFramesHandsInputAndSavesWhileTheCoreSteps) {
    std::atomic<bool> stop{false};
    std::thread emulation([&] {
        while (!stop.load()) emu->Update();
    });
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
    stop = true;
    emulation.join();
    EXPECT_TRUE(saved);
    EXPECT_GT(static_cast<uint32_t>(emu->GetValueAt(MORVATH_RAM_FRAME, false, false)),
              startFrame + 5);
    EXPECT_TRUE(emu->LoadGame(Path("during.sav"), 0));
}

TEST_F(BridgeTest, OnlineFramesFromTheHubRunTheSameGameAsASecondCore) {
    constexpr int kSteps = 240;
    auto* hub =
        engine::GameObject::Create("MultiplayerManager")->AddComponent<MultiplayerManager>();
    ReadyListener listener;
    hub->addListeners(EventDelegate(&listener, &ReadyListener::OnEvent),
                      {MultiEvent::INGAME_READY});

    // The match server: the start, then one step a frame, some with input. Halfway it holds
    // the steps back until the state upload it asked for has come.
    std::thread server([&] {
        hub->addIngameMessage(IngameMessage::Start(0));
        for (int k = 1; k <= kSteps; ++k) {
            if (k == kSteps / 2 + 1) mvtest::WaitFor([&] { return !hub->sentMessages().empty(); });
            IngameMessage step = IngameMessage::FrameUpdate();
            if (StepHasInput(k)) step.frameInfo = StepInfo(k);
            hub->addIngameMessage(std::move(step));
            if (k % 16 == 0) std::this_thread::sleep_for(1ms);
        }
    });
    // The online emulation thread's pass: requests, messages, the next frame or a short wait.
    std::atomic<int> cycles{0};
    std::thread emulation([&] {
        int frame = 0;
        while (frame <= kSteps) {
            if (hub->needBackupState.exchange(false))
                hub->sendUploadState(emu->GetGameState(true), frame);
            hub->CorvaneUpdate();
            const auto info = hub->getAvailableFrame(frame);
            if (!info) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            if (info->input1) emu->UpdateInputP1(*info->input1);
            if (info->input2) emu->UpdateInputP2(*info->input2);
            emu->UpdateInMicro(0);
            cycles = ++frame;
        }
    });
    bool askedBackup = false;
    while (cycles.load() <= kSteps) {
        emu->Render();
        Step();
        if (!askedBackup && cycles.load() >= kSteps / 3) {
            hub->needBackupState = true;  // the other player left
            askedBackup = true;
        }
        std::this_thread::sleep_for(1ms);
    }
    server.join();
    emulation.join();
    Step();
    EXPECT_EQ(listener.seen, (std::vector<MultiEvent>{MultiEvent::INGAME_READY}));

    // A second core given the same inputs at the same frames.
    auto peer = mvtest::Secondary(data_->path());
    ASSERT_TRUE(peer);
    peer->InitMorvath();
    ASSERT_TRUE(peer->Start(rom));
    const auto sent = hub->sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].bytes);
    Bytes uploaded(140620);
    ASSERT_EQ(LZ4_decompress_safe(reinterpret_cast<const char*>(sent[0].bytes->data()),
                                  reinterpret_cast<char*>(uploaded.data()),
                                  static_cast<int>(sent[0].bytes->size()), 140620),
              140620);
    for (int k = 0; k <= kSteps; ++k) {
        if (k == sent[0].frame) {
            EXPECT_EQ(uploaded, peer->GetState()) << "state before frame " << k;
        }
        if (StepHasInput(k)) {
            const FrameInfo f = StepInfo(k);
            peer->UpdateInputP1Morvath(const_cast<uint8_t*>(f.input1->data()));
            if (f.input2) peer->UpdateInputP2Morvath(const_cast<uint8_t*>(f.input2->data()));
        }
        peer->UpdateSinglePlayMorvath();
    }
    EXPECT_EQ(State(), peer->GetState());
    emu->Render();
    EXPECT_EQ(emu->GetFrameBuffer(), peer->GetFrame());
    peer->ShutDownMorvath();
}

TEST(HubThreads, FramesFedFromTheSocketThreadReachTheEmulationThreadInOrder) {
    vh::test::TempDir dir;
    engine::World world(std::make_unique<engine::ManualClock>());
    auto* hub =
        engine::GameObject::Create("MultiplayerManager")->AddComponent<MultiplayerManager>();
    constexpr int kSteps = 1500;
    std::thread socket([&] {
        hub->addIngameMessage(IngameMessage::Start(0));
        for (int k = 1; k <= kSteps; ++k) {
            IngameMessage step = IngameMessage::FrameUpdate();
            if (k % 3 == 0) {
                step.frameInfo.emplace();
                step.frameInfo->input1 =
                    Bytes{static_cast<uint8_t>(k & 0xFF), static_cast<uint8_t>(k >> 8)};
            }
            hub->addIngameMessage(std::move(step));
        }
    });
    std::vector<std::shared_ptr<const FrameInfo>> taken;
    int negativeCounts = 0;
    std::thread emulation([&] {
        for (int f = 0; f <= kSteps;) {
            hub->CorvaneUpdate();
            auto info = hub->getAvailableFrame(f);
            if (!info) {
                std::this_thread::yield();
                continue;
            }
            if (hub->countBuffer(f) < 0) ++negativeCounts;
            taken.push_back(std::move(info));
            ++f;
        }
    });
    socket.join();
    emulation.join();
    ASSERT_EQ(taken.size(), static_cast<size_t>(kSteps + 1));
    EXPECT_EQ(negativeCounts, 0);
    for (int f = 0; f <= kSteps; ++f) {
        const auto& info = taken[static_cast<size_t>(f)];
        if (f > 0 && f % 3 == 0) {
            ASSERT_TRUE(info->input1) << f;
            EXPECT_EQ((*info->input1)[0] | (*info->input1)[1] << 8, f);
        } else {
            EXPECT_EQ(info, taken[0]) << "frame " << f << " gets the shared empty record";
        }
    }
    EXPECT_FALSE(taken[0]->input1 || taken[0]->input2);
}
