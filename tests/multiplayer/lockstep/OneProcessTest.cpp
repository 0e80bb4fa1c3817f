// Lockstep in one process: two players of one room play the same frames through pauses, a
// partner leaving and coming back, and a dropped connection. Also run under ThreadSanitizer.
#include "tests/multiplayer/lockstep/LockstepFixture.h"

using namespace lockstep;
namespace sys = proto::msg_system;

namespace {

class OneProcessTest : public LockstepTest, public ::testing::WithParamInterface<int> {
protected:
    // Both machines agree on every frame both ran, ran the same frames since they last loaded
    // a state (frames before it one of them may have skipped by loading the other's), and the
    // pads mattered.
    void ExpectSameGame() {
        const Journal a = players[0].journal(), b = players[1].journal();
        EXPECT_EQ(FirstDesync(a, b), std::nullopt);
        EXPECT_EQ(a.rbegin()->first, b.rbegin()->first);
        const uint32_t loaded = players[0].record->loadedAt.value_or(0);
        EXPECT_EQ(loaded, players[1].record->loadedAt.value_or(0)) << "the same state";
        EXPECT_EQ(std::distance(a.lower_bound(loaded), a.end()),
                  std::distance(b.lower_bound(loaded), b.end()));
        std::lock_guard lock(players[0].record->mutex);
        EXPECT_GT(players[0].record->distinctPads.size(), 4u) << "random pads reached the frames";
    }
    // Holds the room and lets both machines run what was released.
    void Settle() {
        players[0].hub->sendPause(sys::STATUS_MAINMENU);
        ASSERT_TRUE(Pump([&] { return Room().status == sys::STATE_PAUSEED; }));
        uint32_t a = 0, b = 0;
        ASSERT_TRUE(Pump([&] {
            const bool same = players[0].frames() == a && players[1].frames() == b;
            a = players[0].frames();
            b = players[1].frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            return same && a == b;
        }));
    }
};

}  // namespace

TEST_P(OneProcessTest, BothPlayTheSameFramesThroughPauseLeaveAndADroppedSocket) {
    const int k = GetParam();
    StartRoom(k);
    ASSERT_TRUE(PlayUntil(120));

    // A pause holds both machines at the same frame.
    Settle();
    const uint32_t held = players[0].frames();
    ASSERT_TRUE(Pump([] { return false; }, std::chrono::milliseconds(150)) == false);
    EXPECT_EQ(players[0].frames(), held);
    EXPECT_EQ(players[1].frames(), held);
    EXPECT_EQ(held % k, 0u) << "frames come in steps of " << k;
    players[0].hub->sendResume();
    ASSERT_TRUE(Pump([&] { return Room().status == sys::STATE_RUNNING; }));
    ASSERT_TRUE(PlayUntil(held + 120));

    // The partner leaves, the other uploads its state, the partner comes back with its
    // reconnect token, and both go on from the uploaded frame.
    Player& b = players[1];
    b.hub->Disconnect(false);
    ASSERT_TRUE(Pump([&] { return players[0].leaves == 1 && Room().uploadedFrame; }));
    b.Listen();
    b.hub->Connect("127.0.0.1", server->port());
    ASSERT_TRUE(Pump([&] { return Room().starts == 2; }));
    const uint32_t from = static_cast<uint32_t>(*Room().uploadedFrame);
    ASSERT_TRUE(PlayUntil(players[0].frames() + 120));
    EXPECT_EQ(players[0].leaves, 1);

    // A's connection drops: the retry logs in with the reconnect token, and play goes on from
    // B's state.
    const int a = server->ConnectionOf(players[0].hub->playerId);
    ASSERT_NE(a, 0);
    server->Close(a);
    ASSERT_TRUE(Pump([&] { return Room().starts == 3; }));
    EXPECT_EQ(players[0].losses, 1);
    ASSERT_TRUE(PlayUntil(players[0].frames() + 120));

    Settle();
    ExpectSameGame();
    EXPECT_GT(players[0].frames(), from + 240);
}

TEST_P(OneProcessTest, AScriptedInputFaultIsADesyncAtItsFrame) {
    const int k = GetParam();
    constexpr uint64_t kStep = 40;
    // The second player is told that the first pressed something else at step 40.
    server->ScriptInputFault("R1", kStep, 1, 0, std::string(13, '\x07'));
    StartRoom(k);
    ASSERT_TRUE(PlayUntil(static_cast<uint32_t>(kStep * k + 30)));
    Settle();
    const auto desync = FirstDesync(players[0].journal(), players[1].journal());
    ASSERT_TRUE(desync);
    EXPECT_EQ(*desync, kStep * k) << "the step's inputs apply from its first frame";
}

INSTANTIATE_TEST_SUITE_P(FramesPerStep, OneProcessTest, ::testing::Values(1, 3));
