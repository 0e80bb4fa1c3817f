/*
 * Runs the connection manager against a match server over real loopback sockets. The fixture gives
 * each test a new server and client; ConnectToServer brings them together, after which frames are
 * sent from either end. Network work goes on in the background, so the tests poll for states,
 * events and queued messages instead of expecting them at once. TakeNetEvent clears the event it
 * returns while netEvent only looks, so the order of these calls matters. The last test talks to
 * the server as a separate process.
 */
#include "multiplayer/ConnectionManager.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "multiplayer/MessageGroup.h"
#include "multiplayer/proto/MessageCodec.h"
#include "servers/match/MatchServer.h"
#include "tests/multiplayer/WireTestSupport.h"
#include "tests/support/Loopback.h"

using namespace vh::test;
using namespace std::chrono_literals;
using match::WriteFrame;

namespace {

// Polls about once a millisecond and returns false after the timeout. The condition is tested
// before the clock, so it runs at least once, and it may have side effects: Take uses it to
// collect messages on each pass.
template <class F>
bool Eventually(F done, std::chrono::milliseconds timeout = 5s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A loopback listener whose accept queue is full: further handshakes get no answer.
class SilentListener {
public:
    SilentListener() {
        fd_ = ListenOnLoopback(0, port_);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        // These connects are never accepted and just occupy the queue. They are non-blocking
        // because one that gets no answer would otherwise hang here, and for the same reason their
        // results are not looked at.
        for (int i = 0; i < 4; ++i) {
            int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(f, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            fillers_.push_back(f);
        }
        // Gives the handshakes time to fill the queue before a test connects.
        std::this_thread::sleep_for(50ms);
    }
    ~SilentListener() {
        for (int f : fillers_) ::close(f);
        ::close(fd_);
    }
    int port() const { return port_; }
    // With this Linux setting on, a full accept queue answers with a reset, and an attempt would
    // fail at once instead of hanging. If the file cannot be opened, the value stays 0 and the
    // answer is true.
    static bool Supported() {
        std::ifstream in("/proc/sys/net/ipv4/tcp_abort_on_overflow");
        int abort = 0;
        in >> abort;
        return abort == 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

// Binding once lets the system pick a port, and closing the listener leaves nobody to answer
// there. Nothing reserves the port afterwards.
int FreePort() {
    int port = 0;
    const int fd = ListenOnLoopback(1, port);
    ::close(fd);
    return port;
}

class ConnectionTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running against a server that did not
    // start.
    void SetUp() override { ASSERT_TRUE(server.ok()); }

    // Connects to the server and takes the CONNECTED event; returns the server's id of it.
    int ConnectToServer() {
        // Read before connecting, so the wait below is for this very connection and not an earlier
        // one.
        const int before = server.accepted();
        conn->Connect("127.0.0.1", server.port());
        EXPECT_TRUE(Eventually([&] { return conn->state() == NetworkStatus::CONNECTED; }));
        EXPECT_EQ(conn->TakeNetEvent(), NetworkEvent::CONNECTED);
        // The client can be connected before the server has registered its end; without this wait
        // latestConnection could return the previous id.
        EXPECT_TRUE(server.WaitForAccepted(before + 1));
        return server.latestConnection();
    }

    // Collects n messages of a queue (taken as they arrive).
    std::vector<SocketMessage> Take(bool system, size_t n) {
        // The result of the polling is ignored: after a time-out the list is shorter than n, and
        // it can be longer when several messages arrive together. Callers therefore check the
        // size.
        std::vector<SocketMessage> all;
        Eventually([&] {
            for (auto& m : system ? conn->getRcvMsgs() : conn->getRcvCorvaneMsgs())
                all.push_back(std::move(m));
            return all.size() >= n;
        });
        return all;
    }

    void ExpectLostAndClosed() {
        // Looks without taking, so the event is still there for the next line. By the time it
        // shows, the state must already be NONE.
        EXPECT_TRUE(Eventually([&] { return conn->netEvent() == NetworkEvent::CONNECTION_LOST; }));
        EXPECT_EQ(conn->TakeNetEvent(), NetworkEvent::CONNECTION_LOST);
        EXPECT_EQ(conn->state(), NetworkStatus::NONE);
    }

    // Declared before the client, so it is destroyed after it and the client closes while the
    // server still exists.
    match::MatchServer server;
    std::unique_ptr<ConnectionManager> conn = std::make_unique<ConnectionManager>();
};

}  // namespace

TEST_F(ConnectionTest, LoginsAreAnsweredOrRefusedAndPingsEchoed) {
    const int id = ConnectToServer();
    sys::LoginRequest login;
    login.set_accesscode("lobby-token");
    login.set_gameid("DV");
    login.set_version(7);
    conn->sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_LOGIN, login);
    sys::PingRequest ping;
    ping.set_index(638400000000001LL);
    conn->sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_PING, ping);
    conn->sendMessage(MessageGroup::INGAME, IngameCommands::COMMAND_READY);

    ASSERT_TRUE(server.WaitForFrames(3));
    const auto frames = server.ReceivedFrom(id);
    ASSERT_EQ(frames.size(), 3u);
    // A missing payload is decoded as an empty message here, so the comparison below fails instead
    // of the access.
    auto sent = MessageCodec::Decode<sys::LoginRequest>(frames[0].payload.value_or(""));
    ASSERT_TRUE(sent);
    EXPECT_TRUE(SameMessage(*sent, login));
    EXPECT_EQ(frames[2].group, 0);
    EXPECT_EQ(frames[2].command, 1);
    EXPECT_FALSE(frames[2].payload);

    // The ready command has drawn no system message before these two, and the replies keep the
    // order of the requests.
    const auto replies = Take(true, 2);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].command, SystemCommands::COMMAND_LOGIN);
    auto reply = MessageCodec::Decode<sys::LoginResponse>(replies[0].buffer.value_or(""));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->result());
    EXPECT_EQ(reply->frameperupdate(), 1);
    EXPECT_EQ(StatusCode(reply->machinestatus()), sys::STATE_WAITTING_PLAYER);
    EXPECT_FALSE(reply->reconnecttoken().empty());
    auto pong = MessageCodec::Decode<sys::PingResponse>(replies[1].buffer.value_or(""));
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->index(), 638400000000001LL);

    // Applies to the connection already open: the same login message is now refused, with the
    // given cause.
    server.SetLogin({.refuse = true, .cause = "_MESSAGE_ROOM_FULL"});
    conn->sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_LOGIN, login);
    const auto refused = Take(true, 1);
    ASSERT_EQ(refused.size(), 1u);
    reply = MessageCodec::Decode<sys::LoginResponse>(refused[0].buffer.value_or(""));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->result());
    EXPECT_EQ(reply->cause(), "_MESSAGE_ROOM_FULL");
}

TEST_F(ConnectionTest, FramesOfOneReadAreQueuedByGroupInOrder) {
    const int id = ConnectToServer();
    ingame::FrameInfo info;
    info.set_input2(Pads({3}));
    // Five frames in a single write. Group 0 goes to the ingame queue, groups 1, 2 and 3 to the
    // system queue. Order holds within a queue, but the order between the two queues is lost.
    ASSERT_TRUE(server.SendRaw(id, WriteFrame(0, 0) + WriteFrame(1, 8) + WriteFrame(2, 1, "two") +
                                       WriteFrame(0, 0, info.SerializeAsString()) +
                                       WriteFrame(3, 30, "three")));
    const auto system = Take(true, 3);
    const auto ingame = Take(false, 2);
    ASSERT_EQ(system.size(), 3u);
    ASSERT_EQ(ingame.size(), 2u);
    EXPECT_EQ(std::make_pair(system[0].groupId, system[0].command), std::make_pair(1, 8));
    EXPECT_FALSE(system[0].buffer) << "the NETWORK_CHECK probe has no payload";
    EXPECT_EQ(std::make_pair(system[1].groupId, system[1].buffer),
              std::make_pair(2, std::optional<std::string>("two")));
    EXPECT_EQ(std::make_pair(system[2].groupId, system[2].command), std::make_pair(3, 30));
    EXPECT_EQ(ingame[0].command, 0);
    EXPECT_FALSE(ingame[0].buffer) << "00 is a frame step without inputs";
    auto step = MessageCodec::Decode<ingame::FrameInfo>(ingame[1].buffer.value_or(""));
    ASSERT_TRUE(step);
    EXPECT_EQ(step->input2(), Pads({3}));
    // Both values show that no part of a frame is left over.
    EXPECT_EQ(conn->receivedByte(), 0);
    EXPECT_EQ(conn->msgLen(), -1);
}

TEST_F(ConnectionTest, AFrameSplitAcrossReadsComesOutOnce) {
    const int id = ConnectToServer();
    sys::UploadGameState state;  // any payload; the server may send any group
    state.set_frame(5);
    state.set_state(std::string(300, 's'));
    const std::string frame = WriteFrame(1, 7, state.SerializeAsString());
    // The 300 state bytes with field overhead and header byte come to between 256 and 383, where
    // the second prefix byte, which counts 128s, is 2.
    ASSERT_EQ(static_cast<uint8_t>(frame[1]), 0x02) << "a two-byte length prefix";

    ASSERT_TRUE(server.SendRaw(id, frame.substr(0, 1)));
    // Waiting for the count before sending on keeps the pieces from merging into one read.
    ASSERT_TRUE(Eventually([&] { return conn->receivedByte() == 1; }));
    EXPECT_EQ(conn->msgLen(), -1);
    ASSERT_TRUE(server.SendRaw(id, frame.substr(1, 100)));
    // 101 bytes have been sent, of which the two prefix bytes are no longer counted.
    ASSERT_TRUE(Eventually([&] { return conn->receivedByte() == 99; }));
    EXPECT_EQ(conn->msgLen(), static_cast<int32_t>(frame.size() - 2));
    EXPECT_TRUE(conn->getRcvMsgs().empty());
    ASSERT_TRUE(server.SendRaw(id, frame.substr(101)));
    const auto got = Take(true, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].buffer, state.SerializeAsString());
    EXPECT_EQ(conn->receivedByte(), 0);

    // Cut at every byte of a short stream, each piece its own read.
    const std::string stream = WriteFrame(0, 0) + WriteFrame(0, 2, "start") + WriteFrame(1, 8);
    std::vector<size_t> cuts;
    // A cut at each position from 1 to size - 1 makes every piece a single byte.
    for (size_t i = 1; i < stream.size(); ++i) cuts.push_back(i);
    ASSERT_TRUE(server.SendInPieces(id, stream, cuts, 5ms));
    EXPECT_EQ(Take(false, 2).size(), 2u);
    EXPECT_EQ(Take(true, 1).size(), 1u);
}

TEST_F(ConnectionTest, ServerDataThatFailsToDecodeFailsOnlyThatMessage) {
    const int id = ConnectToServer();
    sys::PingResponse pong;
    pong.set_index(9);
    ingame::FrameInfo info;
    info.set_input1(Pads({0}));
    // The frame around this status is well formed, so the connection queues the payload as it is;
    // the bad value shows only when the message is decoded below.
    server.SendFrame(id, 1, 2, match::faults::StatusChangedWithStatus(7));
    server.SendFrame(id, 1, 1, pong.SerializeAsString() + match::faults::VarintField(5, 1));
    server.SendFrame(id, 0, 0, info.SerializeAsString(), true);

    const auto system = Take(true, 2);
    ASSERT_EQ(system.size(), 2u);
    std::string why;
    EXPECT_FALSE(MessageCodec::Decode<sys::MessageMachineStatusChanged>(
        system[0].buffer.value_or(""), &why));
    EXPECT_EQ(why, "undefined value 7 of proto.msg_system.MachineStatus.status");
    auto withUnknown = MessageCodec::Decode<sys::PingResponse>(system[1].buffer.value_or(""));
    ASSERT_TRUE(withUnknown);
    EXPECT_EQ(withUnknown->index(), 9);
    // The field 5 that was appended is kept aside as unknown instead of failing the message.
    EXPECT_EQ(withUnknown->GetReflection()->GetUnknownFields(*withUnknown).field_count(), 1);
    const auto ingame = Take(false, 1);
    ASSERT_EQ(ingame.size(), 1u);
    EXPECT_EQ(ingame[0].buffer, info.SerializeAsString()) << "inflated on arrival";
    EXPECT_EQ(conn->state(), NetworkStatus::CONNECTED);
}

TEST_F(ConnectionTest, APeerCloseIsLostOnce) {
    const int id = ConnectToServer();
    server.Close(id);
    ExpectLostAndClosed();
    // The argument asks for a CONNECTION_LOST event, but the loss was already reported and taken,
    // so no second one may appear.
    conn->Disconnect(true);
    EXPECT_EQ(conn->netEvent(), NetworkEvent::NONE) << "nothing left to close";

    // Takes no address, so it goes back to the one given to the last Connect.
    conn->Reconnect();
    EXPECT_TRUE(Eventually([&] { return conn->state() == NetworkStatus::CONNECTED; }));
    EXPECT_EQ(conn->TakeNetEvent(), NetworkEvent::CONNECTED);
    EXPECT_TRUE(server.WaitForAccepted(2));
}

TEST_F(ConnectionTest, BadFramesEndTheConnection) {
    // Each sender breaks the framing itself, not the content of a message. In 03 81 7A 7A the
    // length 3 covers the header byte, whose top bit marks the payload as compressed, and two
    // bytes that are not gzip.
    struct Case {
        const char* what;
        std::function<void(int)> send;
    } cases[] = {
        {"oversize frame", [&](int id) { server.SendOversizeFrame(id); }},
        {"inflation bomb", [&](int id) { server.SendInflationBomb(id); }},
        {"compressed non-gzip", [&](int id) { server.SendRaw(id, std::string("\x03\x81zz", 4)); }},
        {"6-byte prefix",
         [&](int id) { server.SendRaw(id, std::string("\x80\x80\x80\x80\x80\x01", 6)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = ConnectToServer();
        // A good frame goes before the bad one and another after it. Neither may be left in the
        // queue at the end.
        server.SendFrame(id, 1, 8);
        c.send(id);
        // The result is ignored, since the client may already have closed.
        server.SendFrame(id, 1, 8);
        ExpectLostAndClosed();
        // Leaves time for a late read to put something in the queue, which the next check would
        // then find.
        std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(conn->getRcvMsgs().empty()) << "queues are emptied; no further read";
        // A send can still succeed just after the peer has closed, so it is repeated until one
        // fails.
        EXPECT_TRUE(server.WaitUntil([&] { return !server.SendFrame(id, 1, 8); }))
            << "the client closed its end";
        EXPECT_EQ(conn->netEvent(), NetworkEvent::NONE);
    }
}

TEST_F(ConnectionTest, RefusedUnreachableOrSilentServersFail) {
    conn->Connect("127.0.0.1", FreePort());
    EXPECT_EQ(conn->netEvent(), NetworkEvent::CONNECTING);
    EXPECT_TRUE(Eventually([&] { return conn->netEvent() == NetworkEvent::CONNECTION_FAILED; }));
    EXPECT_EQ(conn->state(), NetworkStatus::NONE);
    EXPECT_FALSE(conn->isIp6()) << "no IPv6 attempt after an error";

    for (int port : {0, -1, 65536}) {
        // Clears the previous failure, so the check below sees the event of this attempt.
        conn->TakeNetEvent();
        conn->Connect("127.0.0.1", port);
        // Checked without waiting: a port outside 1 to 65535 has to fail within the call to
        // Connect.
        EXPECT_EQ(conn->netEvent(), NetworkEvent::CONNECTION_FAILED) << port;
        EXPECT_EQ(conn->state(), NetworkStatus::NONE);
    }
    // The .invalid domain is reserved and does not resolve, so this attempt fails at the name
    // lookup.
    conn->Connect("no-such-host.invalid", 4000);
    // A resolver without a network may take its own time-outs to give up.
    EXPECT_TRUE(
        Eventually([&] { return conn->netEvent() == NetworkEvent::CONNECTION_FAILED; }, 30s));

    // Stands after the cases that need no silent listener, so those are checked on every kernel.
    if (!SilentListener::Supported()) GTEST_SKIP() << "this kernel refuses a full accept queue";
    SilentListener silent;
    // The argument is the connect time-out in seconds. After 100 ms the attempt must still be
    // pending; about a second in, it fails.
    conn = std::make_unique<ConnectionManager>(1.0);
    conn->Connect("127.0.0.1", silent.port());
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(conn->state(), NetworkStatus::CONNECTING);
    EXPECT_TRUE(Eventually([&] { return conn->netEvent() == NetworkEvent::CONNECTION_FAILED; }));
}

TEST_F(ConnectionTest, AnAbandonedAttemptChangesNothing) {
    if (!SilentListener::Supported()) GTEST_SKIP() << "this kernel refuses a full accept queue";
    SilentListener silent;
    conn = std::make_unique<ConnectionManager>(0.3);

    conn->Connect("127.0.0.1", silent.port());
    conn->Disconnect(false);
    EXPECT_EQ(conn->state(), NetworkStatus::NONE);
    std::this_thread::sleep_for(500ms);  // past the attempt's time-out
    // CONNECTING was never taken, and Disconnect(false) leaves it as it is. Had the abandoned
    // attempt still reported its time-out, CONNECTION_FAILED would stand here.
    EXPECT_EQ(conn->netEvent(), NetworkEvent::CONNECTING);
    EXPECT_EQ(conn->state(), NetworkStatus::NONE);

    conn->Connect("127.0.0.1", silent.port());
    // With true, giving up a pending attempt is reported as a lost connection.
    conn->Disconnect(true);
    EXPECT_EQ(conn->TakeNetEvent(), NetworkEvent::CONNECTION_LOST);

    // A new connection replaces a pending attempt; the old one's end is not reported.
    conn->Connect("127.0.0.1", silent.port());
    conn->Connect("127.0.0.1", server.port());
    ASSERT_TRUE(Eventually([&] { return conn->state() == NetworkStatus::CONNECTED; }));
    // Longer than the 0.3 s time-out of the first attempt, whose end would otherwise come after
    // the checks below.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(conn->state(), NetworkStatus::CONNECTED);
    EXPECT_EQ(conn->TakeNetEvent(), NetworkEvent::CONNECTED);
}

TEST_F(ConnectionTest, SendsWithoutAConnectionAreDropped) {
    // There is no connection yet, and the frame must not be kept and sent once there is one.
    conn->sendMessage(MessageGroup::INGAME, IngameCommands::COMMAND_READY);
    const int id = ConnectToServer();
    conn->sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_NETWORK_CHECK);
    sys::MessagePauseRequest undefined;  // required status unset: not encodable
    conn->sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_MACHINE_PAUSE, undefined);
    ASSERT_TRUE(server.WaitForFrames(1));
    conn->Disconnect(false);
    conn->sendMessage(MessageGroup::INGAME, IngameCommands::COMMAND_READY);
    // Gives a frame that should have been dropped time to arrive before the count is taken.
    std::this_thread::sleep_for(50ms);
    const auto frames = server.ReceivedFrom(id);
    // Of the four sends just one arrives: the first and last had no connection, and the pause
    // request could not be encoded.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(std::make_pair(frames[0].group, frames[0].command), std::make_pair(1, 8));
}

TEST_F(ConnectionTest, SendsFromTwoThreadsArriveWholeAndInOrder) {
    const int id = ConnectToServer();
    constexpr int kEach = 300;
    std::atomic<int> ready{0};
    // Holds both threads until the other is there too, so that their sends really overlap.
    auto wait = [&] {
        ++ready;
        while (ready < 2) std::this_thread::yield();
    };
    std::thread emulation([&] {
        wait();
        for (int i = 0; i < kEach; ++i) {
            sys::UploadGameState up;
            up.set_frame(i);
            // Length and fill byte change with i, so bytes of another frame mixed into this one
            // would show. The fill wraps after 255, and the check below uses the same cast.
            up.set_state(std::string(3000 + i, static_cast<char>(i)));
            conn->sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_UPLOAD_STATE, up);
        }
    });
    wait();
    for (int i = 0; i < kEach; ++i) {
        ingame::MessageInput in;
        // The number follows the 13 pad bytes as text, and substr(13) reads it back.
        in.set_input(std::string(13, static_cast<char>(i & 1)) + std::to_string(i));
        conn->sendMessage(MessageGroup::INGAME, IngameCommands::COMMAND_INPUT, in);
    }
    emulation.join();

    ASSERT_TRUE(server.WaitForFrames(2 * kEach, 10s));
    int nextUpload = 0, nextInput = 0;
    // Each thread's frames must keep their own order, but how the two sequences interleave is left
    // open, so each has its own counter.
    for (const auto& f : server.ReceivedFrom(id)) {
        if (f.command == SystemCommands::COMMAND_UPLOAD_STATE) {
            auto up = MessageCodec::Decode<sys::UploadGameState>(f.payload.value_or(""));
            ASSERT_TRUE(up);
            ASSERT_EQ(up->frame(), nextUpload);
            ASSERT_EQ(up->state(), std::string(3000 + nextUpload, static_cast<char>(nextUpload)));
            ++nextUpload;
        } else {
            ASSERT_EQ(f.command, IngameCommands::COMMAND_INPUT);
            auto in = MessageCodec::Decode<ingame::MessageInput>(f.payload.value_or(""));
            ASSERT_TRUE(in);
            ASSERT_EQ(in->input().substr(13), std::to_string(nextInput));
            ++nextInput;
        }
    }
    // The loop proves order only for frames that arrived; the totals show that none are missing.
    EXPECT_EQ(nextUpload, kEach);
    EXPECT_EQ(nextInput, kEach);
}

TEST_F(ConnectionTest, ClosingWhileFramesStreamIn) {
    // A stream of frame steps from the server while the client disconnects and reconnects.
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        while (!stop) {
            const int id = server.latestConnection();
            // The result is ignored, because the client closes connections in the middle of this
            // stream. The pad bytes are sent bare, not as a FrameInfo, which does not matter as
            // nothing here decodes them.
            if (id > 0) server.SendRaw(id, WriteFrame(0, 0, Pads({1})) + WriteFrame(1, 8));
            std::this_thread::sleep_for(200us);
        }
    });
    for (int round = 0; round < 5; ++round) {
        ConnectToServer();
        Take(false, 5);
        // Alternates between closing with and without a CONNECTION_LOST event.
        conn->Disconnect(round % 2 == 0);
        // The server is still sending at this moment, so Disconnect must both empty the queue and
        // keep frames in flight from being added after it returns.
        EXPECT_TRUE(conn->getRcvCorvaneMsgs().empty());
        EXPECT_EQ(conn->state(), NetworkStatus::NONE);
        // Removes the event that a reported close leaves behind, so the next round finds CONNECTED
        // alone.
        conn->TakeNetEvent();
    }
    ConnectToServer();
    Take(true, 5);
    conn.reset();  // destroyed while connected
    // Set only after the client is gone, so frames keep coming during its destruction. The join
    // has to come before the server and the flag, which the thread uses, go out of scope.
    stop = true;
    pump.join();
}

TEST(MatchServerProgram, PrintsItsPortAndServesUntilKilled) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Makes the pipe's write end the child's standard output, where the program prints its port.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(MATCH_SERVER_PROGRAM), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so 0 is the only success.
    ASSERT_EQ(posix_spawn(&pid, MATCH_SERVER_PROGRAM, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent has closed its own write end, so if the child exits without printing, the read
    // below meets end of file and fails instead of waiting for good.
    std::FILE* in = ::fdopen(out[0], "r");
    int port = 0;
    ASSERT_EQ(std::fscanf(in, "%d", &port), 1);
    // Closes the pipe's read end along with the stream.
    std::fclose(in);

    ConnectionManager conn;
    conn.Connect("127.0.0.1", port);
    ASSERT_TRUE(Eventually([&] { return conn.state() == NetworkStatus::CONNECTED; }));
    sys::PingRequest ping;
    ping.set_index(77);
    conn.sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_PING, ping);
    std::vector<SocketMessage> got;
    ASSERT_TRUE(Eventually([&] {
        // Replaced on each pass; polling ends with the first batch that is not empty, so nothing
        // received is overwritten.
        got = conn.getRcvMsgs();
        return !got.empty();
    }));
    auto pong = MessageCodec::Decode<sys::PingResponse>(got[0].buffer.value_or(""));
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->index(), 77);

    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Exit code 0 means the program handles SIGTERM and ends normally. A process killed by the
    // signal would not satisfy WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The system closes the sockets of the ended process, which the client sees as a close by its
    // peer.
    EXPECT_TRUE(Eventually([&] { return conn.netEvent() == NetworkEvent::CONNECTION_LOST; }));
}
