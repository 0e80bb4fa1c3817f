// Two machines in one process (the library and a copy of it) playing over loopback TCP.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <map>

#include "tests/platform/morvath/MorvathTestKit.h"
#include "tests/support/WorldFixture.h"

namespace {

using mvtest::DialogLog;
using mvtest::Morvath;
using mvtest::Pad;
using Hashes = std::map<uint32_t, uint64_t>;
using Script = std::function<Pad(uint32_t frame)>;

constexpr uint32_t kLoopback = 0x7F000001u;  // 127.0.0.1

// The pad depends on the frame number alone, so thread timing cannot change what is played. DOWN
// is held for frames 0 to 49, RIGHT for 50 to 99 and so on in turn; A falls on 7, 47, 87, and C is
// held for 100 to 199, 400 to 499 and 700 to 799.
Pad HostScript(uint32_t f) {
    Pad p{};
    p[f / 50 % 2 ? MORVATH_BTN_RIGHT : MORVATH_BTN_DOWN] = 1;
    p[MORVATH_BTN_A] = f % 40 == 7;
    p[MORVATH_BTN_X] = f % 23 == 0;
    p[MORVATH_BTN_C] = f / 100 % 3 == 1;
    return p;
}

// The periods differ from the host's, so a mix-up of the two pads would show. B falls on frames 4,
// 35, 66, and Z on frame 500 alone, which only the thousand-frame run reaches.
Pad GuestScript(uint32_t f) {
    Pad p{};
    p[f / 60 % 2 ? MORVATH_BTN_LEFT : MORVATH_BTN_UP] = 1;
    p[MORVATH_BTN_B] = f % 31 == 4;
    p[MORVATH_BTN_Y] = f % 90 == 45;
    p[MORVATH_BTN_Z] = f == 500;
    return p;
}

// The host is the process-wide library, reused by every test, and the guest is a fresh copy loaded
// for each one. A test normally calls Connect, starts a ROM on both machines and then steps them
// with RunBoth, which leaves one picture hash per frame for each side to compare.
class MorvathLan : public ::testing::Test {
protected:
    void SetUp() override {
        host = &mvtest::Primary();
        ASSERT_NE(host->handle, nullptr);
        guestLib = mvtest::Secondary(dir.path());
        ASSERT_TRUE(guestLib);
        guest = guestLib.get();
        host->InitMorvath();
        guest->InitMorvath();
        // The log is shared by the whole process. Clear first runs what is still queued and then
        // forgets it, so calls from an earlier test cannot answer a WaitCall of this one.
        DialogLog::Get().Clear();
        // The callbacks receive only a text, so the machine is fixed by the template argument: 0
        // is the host and 1 the guest in WaitCall.
        mvtest::DialogCallbacks<0>::Register(*host);
        mvtest::DialogCallbacks<1>::Register(*guest);
        rom1 = mvtest::RomBytes("ROMS/R_1EN");
        ASSERT_FALSE(rom1.empty());
    }
    // Runs even when an assertion in SetUp failed, so either machine may still be absent here.
    void TearDown() override {
        if (guest) guest->ShutDownMorvath();
        if (host && host->handle) host->ShutDownMorvath();
    }

    // The dialogs' flow: the host creates its server, the guest joins with the host number.
    void Connect() {
        // Port 0 leaves the choice to the system, which keeps runs from colliding; the port really
        // taken is read back for the guest.
        number = host->CreateServerMorvath("127.0.0.1", 0);
        ASSERT_EQ(number, kLoopback);
        port = host->MorvathServerPort();
        ASSERT_NE(port, 0u);
        ASSERT_EQ(guest->CreateClientMorvath(number, port), 1);
        guest->SetEmulatorForMultiPlayerMorvath();
        guest->ForcedOnlineThreadUpdateMorvath(1);
        // The predicate drives the host as well as asking: each poll calls its waiting entry point
        // first. Both ends are asked because each learns of the connection on its own.
        ASSERT_TRUE(mvtest::WaitFor([&] {
            host->WaitingForClientConnectedMorvath();
            return host->IsClientConnectedMorvath() && guest->IsClientConnectedtoServerMorvath();
        }));
        guest->ForcedOnlineThreadUpdateMorvath(0);
        host->SetEmulatorForMultiPlayerMorvath();
        EXPECT_EQ(host->IsInMultiplayerModeMorvath(), 1);
        EXPECT_EQ(guest->IsInMultiplayerModeMorvath(), 1);
    }

    // Runs each machine on a thread of its own until it reached frame `until`; the hash of the
    // picture after each frame, by frame number.
    static void RunTo(Morvath& mc, uint32_t until, const Script& script, bool paced, Hashes& out) {
        // The limit ends the loop when the peer stalls, so the test fails on its comparisons
        // instead of hanging in join.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (mc.FrameCount() < until && std::chrono::steady_clock::now() < end) {
            // The script gets the frame about to run, so a step that has to be repeated sends the
            // same pad again. Each machine passes its own player's pad first, the guest too.
            Pad p = script(mc.FrameCount());
            mc.UpdateInputMorvath(p.data(), nullptr);
            const uint32_t before = mc.FrameCount();
            if (paced)
                mc.UpdateMorvath();
            else
                mc.UpdateSinglePlayMorvath();
            // A step may run no frame. Nothing is recorded then, and the loop tries again, after a
            // short sleep when unpaced. Keys are counts after the step, so a run from 0 to 1000
            // fills 1 to 1000.
            const uint32_t after = mc.FrameCount();
            if (after != before)
                out[after] = mvtest::Hash(mc.GetFrame());
            else if (!paced)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // `until` is an absolute frame number, not a length: after a run to 60, a run to 160 leaves
    // only frames 61 to 160 in the maps. Each thread writes its own map, and they are read only
    // after both joins.
    void RunBoth(uint32_t until, bool paced = false) {
        hostHashes.clear();
        guestHashes.clear();
        std::thread h([&] { RunTo(*host, until, HostScript, paced, hostHashes); });
        std::thread g([&] { RunTo(*guest, until, GuestScript, paced, guestHashes); });
        h.join();
        g.join();
    }
    // Draining comes first because queued callbacks enter calls() only once they have run. This
    // looks at both machines and does not wait for late calls.
    bool AnyCall(const std::string& name) {
        DialogLog::Get().Drain();
        for (auto& c : DialogLog::Get().calls())
            if (c.name == name) return true;
        return false;
    }

    vh::test::TempDir dir;
    Morvath* host = nullptr;
    std::unique_ptr<Morvath> guestLib;
    Morvath* guest = nullptr;
    std::vector<uint8_t> rom1;
    uint32_t number = 0, port = 0;
    Hashes hostHashes, guestHashes;
};

TEST_F(MorvathLan, HostAndGuestStayFrameIdenticalOverAThousandFrames) {
    Connect();
    ASSERT_TRUE(host->Start(rom1));
    ASSERT_TRUE(guest->Start(rom1));
    RunBoth(1000);
    // A full count means no frame number was skipped; two equal but short maps would pass the
    // comparison alone.
    ASSERT_EQ(hostHashes.size(), 1000u);
    ASSERT_EQ(guestHashes.size(), 1000u);
    EXPECT_EQ(hostHashes, guestHashes);
    EXPECT_EQ(host->GetState(), guest->GetState());

    // Each machine shows the other player's moves: player 1 is the host, player 2 the guest.
    EXPECT_NE(host->GetValueAtMorvath(MORVATH_RAM_PLAYER2, 1, 0), 224);
    EXPECT_NE(guest->GetValueAtMorvath(MORVATH_RAM_PLAYER1, 1, 0), 80);
    // A picture that never changed would also match on both sides, so the first and last frames
    // must differ.
    EXPECT_NE(hostHashes[1], hostHashes[1000]);
    EXPECT_FALSE(AnyCall("ShowWrongRomNameDialog"));
    EXPECT_FALSE(AnyCall("ShowWaitingDialogWithRetry"));
}

TEST_F(MorvathLan, PacedUpdatesWaitForThePeerAndStayInStep) {
    Connect();
    ASSERT_TRUE(host->Start(rom1));
    ASSERT_TRUE(guest->Start(rom1));
    const auto t0 = std::chrono::steady_clock::now();
    RunBoth(45, true);
    // Only a lower bound, about 15.6 ms for each of the 45 frames, so a slow computer cannot fail
    // it.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(700));
    EXPECT_EQ(hostHashes, guestHashes);
    EXPECT_EQ(hostHashes.size(), 45u);
}

TEST_F(MorvathLan, AGuestRunningAnotherRomIsReportedOnBothSides) {
    Connect();
    ASSERT_TRUE(host->Start(rom1));
    ASSERT_TRUE(guest->Start(mvtest::RomBytes("ROMS/R_2EN")));
    auto atHost = DialogLog::Get().WaitCall(0, "ShowWrongRomNameDialog");
    ASSERT_TRUE(atHost);
    // Each side is told the title the other one runs: the host sees the guest's game, and the
    // guest the host's.
    EXPECT_EQ(atHost->text, "DRAVIK II");
    auto atGuest = DialogLog::Get().WaitCall(1, "ShowWrongRomNameDialog");
    ASSERT_TRUE(atGuest);
    EXPECT_EQ(atGuest->text, "DRAVIK");
    // Neither machine runs a frame of a game the other cannot follow.
    for (int i = 0; i < 5; ++i) {
        // Both machines are stepped in turn on this one thread, so a step has to return even
        // though the peer cannot go on.
        host->UpdateSinglePlayMorvath();
        guest->UpdateInMicroMorvath(2000);
    }
    EXPECT_EQ(host->FrameCount(), 0u);
    EXPECT_EQ(guest->FrameCount(), 0u);
}

TEST_F(MorvathLan, PauseQuitAndReconnectRaiseTheDialogsAndPlayGoesOnInStep) {
    Connect();
    ASSERT_TRUE(host->Start(rom1));
    ASSERT_TRUE(guest->Start(rom1));
    RunBoth(60);
    ASSERT_EQ(hostHashes, guestHashes);

    host->OnPauseMorvath();
    // Waiting for each dialog before the next action keeps the pause, resume and quit messages
    // from overlapping.
    ASSERT_TRUE(DialogLog::Get().WaitCall(1, "ShowWaitingDialog"));
    host->OnResumeMorvath();
    ASSERT_TRUE(DialogLog::Get().WaitCall(1, "CloseWaitingDialog"));

    guest->SendQuitMessageToOther();
    auto code = DialogLog::Get().WaitCall(0, "ShowWaitingDialogWithCode");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text, std::to_string(kLoopback));
    // With the guest gone, a step must leave the host at the frame it had reached.
    host->UpdateSinglePlayMorvath();
    EXPECT_EQ(host->FrameCount(), 60u);

    guest->ClientReConnectMorvath();
    // The host has to see the guest return before play resumes; the second run then adds the 100
    // frames from 61 to 160.
    ASSERT_TRUE(DialogLog::Get().WaitCall(0, "CloseWaitingDialog"));
    RunBoth(160);
    EXPECT_EQ(hostHashes, guestHashes);
    EXPECT_EQ(hostHashes.size(), 100u);
    EXPECT_EQ(host->GetState(), guest->GetState());
}

TEST_F(MorvathLan, AGuestWhoseHostIsGoneIsOfferedARetry) {
    Connect();
    ASSERT_TRUE(host->Start(rom1));
    ASSERT_TRUE(guest->Start(rom1));
    RunBoth(10);
    host->DestroyedClientServerMorvath();
    EXPECT_EQ(host->IsInMultiplayerModeMorvath(), 0);
    ASSERT_TRUE(DialogLog::Get().WaitCall(1, "ShowWaitingDialogWithRetry"));
    guest->ClientReConnectMorvath();  // nobody listens any more
    // That something does not happen cannot be polled for, so the attempt gets a fixed time to
    // fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(guest->IsClientConnectedtoServerMorvath(), 0);
    guest->UpdateSinglePlayMorvath();
    EXPECT_EQ(guest->FrameCount(), 10u);
}

TEST_F(MorvathLan, APeerThatDoesNotSpeakTheProtocolIsDropped) {
    number = host->CreateServerMorvath("127.0.0.1", 0);
    ASSERT_EQ(number, kLoopback);
    port = host->MorvathServerPort();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(kLoopback);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    const char junk[] = "GET / HTTP/1.0\r\n\r\n";
    // The size leaves out the terminating zero. MSG_NOSIGNAL turns a write to a closed connection
    // into an error instead of a SIGPIPE that would end the test program.
    ASSERT_GT(send(fd, junk, sizeof junk - 1, MSG_NOSIGNAL), 0);
    pollfd p{fd, POLLIN, 0};
    // Without the bounded poll, recv would block for good if the host kept the connection open. A
    // close makes the socket readable; recv then gives 0, or -1 after a reset, and both count as
    // dropped.
    ASSERT_EQ(poll(&p, 1, 3000), 1);
    char buf[16];
    EXPECT_LE(recv(fd, buf, sizeof buf, 0), 0);  // closed by the host
    close(fd);
    EXPECT_EQ(host->IsClientConnectedMorvath(), 0);

    // The server stays up for a real guest.
    ASSERT_EQ(guest->CreateClientMorvath(number, port), 1);
    EXPECT_TRUE(mvtest::WaitFor([&] { return host->IsClientConnectedMorvath() != 0; }));
}

TEST_F(MorvathLan, AGuestWithoutAServerIsNotConnected) {
    // A port nobody listens on is found by opening a server, noting its port and closing it again.
    const uint32_t unused =
        host->CreateServerMorvath("127.0.0.1", 0) ? host->MorvathServerPort() : 0;
    host->DestroyedClientServerMorvath();
    ASSERT_NE(unused, 0u);
    // The answer is 1 although no server is there, so it does not tell that a connection was made;
    // IsClientConnectedtoServerMorvath does.
    ASSERT_EQ(guest->CreateClientMorvath(kLoopback, unused), 1);
    guest->SetEmulatorForMultiPlayerMorvath();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(guest->IsClientConnectedtoServerMorvath(), 0);
    guest->DestroyedClientServerMorvath();
    EXPECT_EQ(guest->IsInMultiplayerModeMorvath(), 0);
}

}  // namespace
