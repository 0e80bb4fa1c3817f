// The core's threaded contract: calls of the main thread while a step runs on the emulation
// thread, and dialog callbacks dispatched from the core's own thread.
#include <atomic>

#include "tests/platform/morvath/MorvathTestKit.h"
#include "tests/support/WorldFixture.h"

namespace {

using mvtest::DialogLog;
using mvtest::Morvath;
using mvtest::Pad;

// Each test gets the process-wide machine with a game already started and an empty dialog log. No
// callbacks are registered here; tests that want them do it themselves.
class MorvathThreads : public ::testing::Test {
protected:
    void SetUp() override {
        m = &mvtest::Primary();
        ASSERT_NE(m->handle, nullptr);
        m->InitMorvath();
        rom = mvtest::RomBytes("ROMS/R_1EN");
        ASSERT_TRUE(m->Start(rom));
        DialogLog::Get().Clear();
    }
    void TearDown() override {
        if (m && m->handle) m->ShutDownMorvath();
    }
    Morvath* m = nullptr;
    std::vector<uint8_t> rom;
    vh::test::TempDir dir;
};

TEST_F(MorvathThreads, DialogCallbacksReachTheDispatcherInOrderFromACoreThread) {
    mvtest::DialogCallbacks<0>::Register(*m);
    m->MorvathTestFireDialogCallbacks("1234");
    m->MorvathTestFireDialogCallbacks("");
    // Drain does not wait, so each firing must have queued its five calls by the time it returned.
    DialogLog::Get().Drain();
    const auto& calls = DialogLog::Get().calls();
    const std::vector<std::string> order = {"ShowWaitingDialog", "CloseWaitingDialog",
                                            "ShowWaitingDialogWithCode",
                                            "ShowWaitingDialogWithRetry", "ShowWrongRomNameDialog"};
    ASSERT_EQ(calls.size(), 10u);
    // Two rounds of five: calls 0 to 4 carry "1234" and 5 to 9 the empty text, both in the same
    // order.
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].name, order[i % 5]);
        EXPECT_EQ(calls[i].text, i < 5 ? "1234" : "");
    }
    // threads() holds the thread that queued a call, not the one that ran it; Drain runs them all
    // on this thread.
    for (auto id : DialogLog::Get().threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(MorvathThreads, UnregisteredAndForgottenCallbacksAreNotCalled) {
    m->MorvathTestFireDialogCallbacks("x");
    mvtest::DialogCallbacks<0>::Register(*m);
    m->SetCloseWaitingDialogFunc(nullptr, nullptr);
    m->MorvathTestFireDialogCallbacks("y");
    DialogLog::Get().Drain();
    // The first firing met no callbacks, and the second lacked the close dialog, which leaves
    // four.
    EXPECT_EQ(DialogLog::Get().calls().size(), 4u);
    // A session's callbacks end with the session.
    m->ShutDownMorvath();
    // A new session is opened without registering anything, so the count must stay at four.
    m->InitMorvath();
    m->MorvathTestFireDialogCallbacks("z");
    DialogLog::Get().Drain();
    EXPECT_EQ(DialogLog::Get().calls().size(), 4u);
}

TEST_F(MorvathThreads, MainThreadCallsAreSafeWhileTheEmulationThreadSteps) {
    m->SetupGameReWindStateMorvath(2);
    m->EnableSoundMorvath(1);
    // The emulation thread steps in each of its ways until the main thread has done its rounds.
    std::atomic<bool> done{false};
    // The loop rotates through the three step calls, so the main thread's calls can meet each of
    // them.
    std::thread emulation([&] {
        for (int i = 0; !done; ++i) {
            if (i % 3 == 0)
                m->UpdateMorvath();
            else if (i % 3 == 1)
                m->UpdateInMicroMorvath(4000);
            else
                m->UpdateSinglePlayMorvath();
        }
    });
    // A third thread reads sound meanwhile, as an audio device would.
    std::thread audio([&] {
        std::vector<int16_t> pcm(512);
        while (!done) {
            m->MorvathReadAudio(pcm.data(), static_cast<int>(pcm.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    const auto save = (dir.path() / "live.sav").string();
    int round = 0, saved = 0;
    std::vector<uint8_t> frame(MORVATH_FRAME_SIZE), state(MORVATH_STATE_SIZE);
    while (round < 90) {
        ++round;
        m->GetFrameBufferMorvath(frame.data(), MORVATH_WIDTH, MORVATH_HEIGHT);
        Pad p1{}, p2{};
        p1[static_cast<size_t>(round % MORVATH_PAD_SIZE)] = 1;
        p2[static_cast<size_t>((round / 3) % MORVATH_PAD_SIZE)] = 1;
        m->UpdateInputMorvath(p1.data(), p2.data());
        m->GetValueAtMorvath(MORVATH_RAM_SCORE1, 0, 1);
        m->GetByteAtMorvath(MORVATH_RAM_PLAYER1);
        if (round % 7 == 0) {
            m->OnPauseMorvath();
            m->OnResumeMorvath();
        }
        // Saves fall on rounds 11, 22 and so on to 88, eight in all, and each must answer 1 for
        // the sum to hold.
        if (round % 11 == 0) saved += m->SaveGameMorvath(save.c_str());
        if (round % 13 == 0) m->GetStateMorvath(state.data());
        // Loads fall on rounds 29, 58 and 87, each after at least two save rounds, and replace the
        // state while the other thread steps.
        if (round % 29 == 0 && saved) m->LoadGameMorvath(save.c_str(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Both loops end only on this flag, so it must be set before the joins. Keep fatal assertions
    // out of the stretch above: returning with a joinable thread terminates the program.
    done = true;
    emulation.join();
    audio.join();
    EXPECT_EQ(saved, 8);
    EXPECT_GT(m->FrameCount(), 0u);
    EXPECT_EQ(m->LoadGameMorvath(save.c_str(), 0), 1);
}

}  // namespace
