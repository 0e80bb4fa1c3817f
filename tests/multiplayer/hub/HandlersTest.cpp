// The message handlers against the match server, and the pinger's signal level.
#include "engine/core/Clock.h"
#include "tests/multiplayer/hub/HubFixture.h"

using namespace hubtest;
using namespace std::chrono_literals;

namespace {

class HandlersTest : public HubTest {
protected:
    using HubTest::HubTest;
    // Frames the server has received so far on one connection with this group and command; the
    // comparison adds 1 or 0. Pings are counted too, unlike in Sent.
    size_t Count(int connection, int group, int command) const {
        size_t n = 0;
        for (auto& f : server.ReceivedFrom(connection))
            n += f.group == group && f.command == command;
        return n;
    }
    // Pump steps frames of 0 s, so game time passes in these tests only through this call.
    void AdvanceClock(double seconds) { world().manualClock()->Advance(seconds); }
};

class SilentServerTest : public HandlersTest {
protected:
    // The server leaves pings unanswered, so a test decides itself when an answer comes by passing
    // one to onNetworkReceive.
    SilentServerTest() : HandlersTest({.stepSeconds = 0, .answerPings = false}) {}
};

}  // namespace

TEST_F(HandlersTest, TheProbeIsAnsweredOnceAndCommandSevenNotAtAll) {
    const int id = Connect();
    server.SendNetworkCheck(id);
    server.SendFrame(id, 1, 8, std::string("probe"));  // a payload is ignored
    server.SendFrame(id, 1, 7, std::string("\x08\x01"));
    server.SendFrame(id, 2, 0);  // a group without meaning
    ASSERT_TRUE(Pump([&] { return Count(id, 1, 8) >= 2; }));
    // Two answers are already there; the extra time lets a wrong third one, or an answer to
    // command 7, show up before the counts are checked.
    PumpFor(100ms);
    EXPECT_EQ(Count(id, 1, 8), 2u);
    for (auto& f : server.ReceivedFrom(id)) {
        if (f.group == 1 && f.command == 8) {
            EXPECT_FALSE(f.payload) << "01 28";
        }
        EXPECT_FALSE(f.group == 1 && f.command == 7);
    }
    EXPECT_EQ(Sent(id).size(), 2u) << "nothing but the two answers";
}

TEST_F(HandlersTest, InGameMessagesFromTheWireReachTheFrameBuffer) {
    const int id = Connect();
    server.SendFrame(id, 0, 2);  // START without payload: frame 0, nothing to load
    server.SendFrame(id, 0, 0);  // a step without payload: the single byte 00
    ingame::FrameInfo f;
    f.set_input2(std::string(13, '\x01'));
    // START releases frame 0, the empty step frame 1, and this step frame 2, so its pad must
    // appear at index 2.
    server.SendMessage(id, 0, 0, f, /*compress=*/true);
    std::shared_ptr<const FrameInfo> two;
    // The messages come over the wire at their own pace, so the frame is asked for again each turn
    // until it is released.
    ASSERT_TRUE(Pump([&] { return (two = Take(2)) != nullptr; }));
    EXPECT_FALSE(hub->needResetState());
    EXPECT_EQ(two->input2, Bytes(13, 1));
    EXPECT_FALSE(two->input1);
    EXPECT_NE(hub->getAvailableFrame(1), nullptr);
}

TEST_F(HandlersTest, ARefusedLoginReportsTheServersCause) {
    Connect();
    Listener l;
    hub->addListeners(l.Handler(), {MultiEvent::LOGIN_FAILED});
    match::LoginScript refuse;
    refuse.refuse = true;
    refuse.cause = "Room is full";
    server.SetLogin(refuse);
    hub->sendLogin("DV", 7);
    ASSERT_TRUE(Pump([&] { return !l.seen.empty(); }));
    EXPECT_EQ(std::any_cast<std::string>(l.payloads[0]), "Room is full");
    // The payload must still hold a std::string when the cause is empty, or the any_cast below
    // would throw.
    refuse.cause.clear();
    server.SetLogin(refuse);
    hub->sendLogin("DV", 7);
    ASSERT_TRUE(Pump([&] { return l.seen.size() == 2; }));
    EXPECT_EQ(std::any_cast<std::string>(l.payloads[1]), "") << "no cause: empty";
}

TEST_F(HandlersTest, TheLevelOfAPingTime) {
    // Both sides of each bound: 69 and 70 ms part levels 3 and 2, 149 and 150 ms part levels 2 and
    // 1. A negative time counts as the best level.
    for (auto [ms, level] :
         {std::pair<int64_t, int>{-5, 3}, {0, 3}, {69, 3}, {70, 2}, {149, 2}, {150, 1}, {3000, 1}})
        EXPECT_EQ(Pinger::calculateNumber(ms), level) << ms;
}

TEST_F(HandlersTest, PingsOutOnceConnectedAnsweredIntoALevelEveryThreeSeconds) {
    EXPECT_EQ(hub->pinger().number(), 0);
    const int id = Connect();
    for (auto [ms, level] : {std::pair<int, int>{69, 3}, {70, 2}, {149, 2}, {150, 1}}) {
        // The ping goes out on the first frame it is due; its answer is read after `ms`.
        ASSERT_TRUE(Pump([&] { return hub->pinger().isSending(); }));
        // The send time in milliseconds doubles as the index of the ping, which is how the request
        // is found on the server below.
        const int64_t sentAt = hub->pinger().lastSent();
        // WaitUntil steps no frames. With Pump the hub could read the echo before the clock has
        // moved, and the measured time would be 0 ms instead of `ms`.
        ASSERT_TRUE(server.WaitUntil([&] {
            for (auto& f : server.ReceivedFrom(id))
                if (f.group == 1 && f.command == 1 &&
                    MessageCodec::Decode<sys::PingRequest>(f.payload.value_or(""))->index() ==
                        sentAt)
                    return true;
            return false;
        }));
        std::this_thread::sleep_for(20ms);  // the echo on its way; no frame reads it yet
        AdvanceClock(ms / 1000.0);
        ASSERT_TRUE(Pump([&] { return !hub->pinger().isSending(); }));
        EXPECT_EQ(hub->pinger().number(), level) << ms;
        // 2.999 s after the answer nothing may go out, and one more millisecond makes the ping
        // due. With ms = 69 the next send time is sentAt + 3069. That ping is still out when the
        // next round begins.
        AdvanceClock(2.999);
        PumpFor(30ms);
        EXPECT_FALSE(hub->pinger().isSending()) << "the next one waits 3 s after the answer";
        AdvanceClock(0.001);
        ASSERT_TRUE(Pump([&] { return hub->pinger().isSending(); }));
        EXPECT_EQ(hub->pinger().lastSent(), sentAt + ms + 3000);
    }
}

TEST_F(HandlersTest, ALateOrStrayAnswerChangesNothing) {
    const int id = Connect();
    // The clock stands still, so the first ping is answered after 0 ms, which gives level 3.
    ASSERT_TRUE(Pump([&] { return !hub->pinger().isSending() && hub->pinger().number() == 3; }));
    AdvanceClock(3.0);
    ASSERT_TRUE(Pump([&] { return hub->pinger().isSending(); }));
    // Not the index of the ping that is out (the real answer is in flight as well).
    sys::PingResponse stray;
    // One below the index that is out. No frame runs between the call and the check, so the real
    // answer cannot end the ping in between.
    stray.set_index(hub->pinger().lastSent() - 1);
    hub->onNetworkReceive(1, 1, Encode(stray));
    EXPECT_TRUE(hub->pinger().isSending());
    (void)id;
}

TEST_F(SilentServerTest, WithoutAnswerTheLevelDropsAfterThreeSecondsAndZeroOffline) {
    const int id = Connect();
    ASSERT_TRUE(Pump([&] { return hub->pinger().isSending(); }));
    ASSERT_TRUE(server.WaitUntil([&] { return Count(id, 1, 1) == 1; }));
    // Answers the ping by hand with its own index while the clock stands still: 0 ms, level 3.
    hub->onNetworkReceive(1, 1, [&] {
        sys::PingResponse pong;
        pong.set_index(hub->pinger().lastSent());
        return Encode(pong);
    }());
    EXPECT_EQ(hub->pinger().number(), 3);
    AdvanceClock(3.0);
    ASSERT_TRUE(Pump([&] { return hub->pinger().isSending(); }));
    // The second ping stays unanswered. At 2.999 s it still counts as out and the old level is
    // kept; at 3 s it is given up and the level falls to 0.
    AdvanceClock(2.999);
    PumpFor(20ms);
    EXPECT_EQ(hub->pinger().number(), 3) << "not lost yet";
    AdvanceClock(0.001);
    ASSERT_TRUE(Pump([&] { return !hub->pinger().isSending(); }));
    EXPECT_EQ(hub->pinger().number(), 0) << "lost after 3 s";
    EXPECT_EQ(hub->connection().state(), NetworkStatus::CONNECTED) << "a loss ends nothing";
    AdvanceClock(3.0);
    ASSERT_TRUE(Pump([&] { return hub->pinger().isSending(); })) << "the next one 3 s later";

    // Back at 3, then offline: 0 at once.
    hub->onNetworkReceive(1, 1, [&] {
        sys::PingResponse pong;
        pong.set_index(hub->pinger().lastSent());
        return Encode(pong);
    }());
    EXPECT_EQ(hub->pinger().number(), 3);
    // The clock is not moved after this, so the fall to 0 comes from the lost connection and not
    // from the 3 s limit.
    server.Close(id);
    ASSERT_TRUE(Pump([&] { return hub->connection().state() == NetworkStatus::NONE; }));
    EXPECT_EQ(hub->pinger().number(), 0);
}
