// The session hub: its lockstep frame buffer, the state hand-over requests, its events, its
// connection and its sends.
#include <climits>
#include <thread>

#include "engine/core/Scene.h"
#include "tests/multiplayer/hub/HubFixture.h"

using namespace hubtest;

namespace {

// One in-game message as the server sends it: START (frame, state) or FRAME_UPDATE (pads).
struct Msg {
    // Command within group 0: 2 is START, 0 a step. A payload of nullopt is a message without
    // payload, which the hub takes as valid for both.
    int command = 0;
    std::optional<std::string> payload;
};

// Without a frame the message has no payload at all. An empty `state` leaves the field unset
// rather than sending an empty one.
Msg Start(std::optional<int32_t> frame = std::nullopt, std::string state = "") {
    if (!frame) return {2, std::nullopt};
    ingame::MessageFrameStart m;
    m.set_frame(*frame);
    if (!state.empty()) m.set_state(state);
    return {2, Encode(m)};
}

// Fills each given pad with one repeated byte, so a test can tell steps apart by that byte. With
// neither pad the step has no payload. `size` differs from 13 only to build a pad array the hub
// must ignore.
Msg Stepped(std::optional<uint8_t> p1 = std::nullopt, std::optional<uint8_t> p2 = std::nullopt,
            size_t size = 13) {
    if (!p1 && !p2) return {0, std::nullopt};
    ingame::FrameInfo m;
    if (p1) m.set_input1(std::string(size, static_cast<char>(*p1)));
    if (p2) m.set_input2(std::string(size, static_cast<char>(*p2)));
    return {0, Encode(m)};
}

// What a frame index gives: not released, released without input change, or with player 1's
// pad (every byte `pad`).
struct Want {
    // Wait stands for a null result, Default for a record with neither pad set. `pad` is read for
    // Pad alone.
    int frame;
    enum { Wait, Default, Pad } kind;
    uint8_t pad = 0;
};

}  // namespace

TEST_F(HubTest, OneHubAtATimeKeptAcrossSceneLoads) {
    EXPECT_EQ(MultiplayerManager::Instance(), hub);
    // An empty scene is enough: loading it would take the hub's object along if the hub did not
    // keep itself across loads.
    engine::Scenes::Register("HubTestScene", [](engine::Scene&) {});
    world().LoadSceneNow("HubTestScene");
    Step();
    EXPECT_EQ(MultiplayerManager::Instance(), hub);
    auto* later = engine::GameObject::Create("Later")->AddComponent<MultiplayerManager>();
    EXPECT_EQ(MultiplayerManager::Instance(), later) << "a later hub replaces the first";
    // Destroying the current hub leaves no instance; the place does not go back to the first one.
    world().DestroyImmediate(later->gameObject());
    EXPECT_EQ(MultiplayerManager::Instance(), nullptr);
}

TEST_F(HubTest, TheFrameBufferReleasesWhatTheServerStepped) {
    struct Case {
        const char* name;
        int framePerUpdate;
        std::vector<Msg> messages;
        std::vector<Want> wants;  // asked in order, each taking what it gets
    };
    // With n frames a step, START s releases s to s+n-1 and each step the next n, its input on the
    // first of them. For n = 3, START 0 gives 0 to 2 and a step with pad 9 gives 3 to 5, with the
    // pad on 3 and no change on 4 and 5. Asking for a frame below the START, such as 1 after START
    // 120, gives the default record and no longer the dropped pad.
    const std::vector<Case> cases = {
        {"nothing before START", 1, {}, {{0, Want::Wait}}},
        {"START 0, one frame a step", 1, {Start(0)}, {{0, Want::Default}, {1, Want::Wait}}},
        {"START without payload is START 0", 1, {Start()}, {{0, Want::Default}, {1, Want::Wait}}},
        {"steps with and without input",
         1,
         {Start(0), Stepped(1), Stepped(), Stepped(3)},
         {{0, Want::Default},
          {1, Want::Pad, 1},
          {2, Want::Default},
          {3, Want::Pad, 3},
          {4, Want::Wait}}},
        {"three frames a step: the input applies on the first",
         3,
         {Start(0), Stepped(9)},
         {{0, Want::Default},
          {1, Want::Default},
          {2, Want::Default},
          {3, Want::Pad, 9},
          {4, Want::Default},
          {5, Want::Default},
          {6, Want::Wait}}},
        {"a step without payload releases frames only",
         3,
         {Start(0), Stepped()},
         {{3, Want::Default}, {5, Want::Default}, {6, Want::Wait}}},
        {"a step below the asked frame does not hide later ones",
         1,
         {Start(0), Stepped(1), Stepped(2), Stepped(3), Stepped(4)},
         {{3, Want::Pad, 3}, {4, Want::Pad, 4}}},
        {"START drops the steps before it",
         1,
         {Start(0), Stepped(1), Start(120, "state"), Stepped(7)},
         {{1, Want::Default}, {120, Want::Default}, {121, Want::Pad, 7}}},
        {"a pad array of another size is ignored",
         1,
         {Start(0), Stepped(5, std::nullopt, 12)},
         {{1, Want::Default}}},
        {"a negative START is dropped", 1, {Start(-1)}, {{0, Want::Wait}}},
        {"a START that would overflow is dropped", 1, {Start(INT32_MAX - 5)}, {{0, Want::Wait}}},
        {"an undecodable step is dropped",
         1,
         {Start(0), {0, std::string("\xff\xff", 2)}},
         {{1, Want::Wait}}},
        {"an unknown in-game command is dropped",
         1,
         {{5, std::nullopt}, Start(0)},
         {{0, Want::Default}, {1, Want::Wait}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one hub, so each must begin without the frames released by the one
        // before.
        hub->Disconnect(false);  // an empty buffer
        // No login runs here, so the test sets the pair a login reply would set: fasterFrame is
        // one less than framePerUpdate, 2 for 3 frames a step.
        hub->framePerUpdate = c.framePerUpdate;
        hub->fasterFrame = c.framePerUpdate - 1;
        // Passed in on the test's own thread, so the messages are in the buffer when the loop
        // below asks, without a frame or CorvaneUpdate between.
        for (const Msg& m : c.messages) hub->onNetworkReceive(0, m.command, m.payload);
        for (const Want& w : c.wants) {
            SCOPED_TRACE(w.frame);
            // Indices may be skipped: a case can ask for 3 first and must still get the input of
            // step 3, not that of an older step.
            const auto got = hub->getAvailableFrame(w.frame);
            if (w.kind == Want::Wait) {
                EXPECT_EQ(got, nullptr);
                continue;
            }
            // ASSERT, as the record is dereferenced below; a null here ends the whole test, not
            // just this case.
            ASSERT_NE(got, nullptr);
            if (w.kind == Want::Default) {
                EXPECT_FALSE(got->input1 || got->input2);
            } else {
                EXPECT_EQ(got->input1, Bytes(13, w.pad));
            }
        }
    }
}

TEST_F(HubTest, ReleasedFramesAheadAndTheSharedEmptyRecord) {
    hub->onNetworkReceive(0, 2, Start(10).payload);
    // START 10 releases frame 10 and the four steps 11 to 14. So countBuffer(10) is 14 - 10 = 4,
    // and frame 15, one past the last released, gives -1.
    for (int k = 0; k < 4; ++k) hub->onNetworkReceive(0, 0, std::nullopt);
    EXPECT_EQ(hub->countBuffer(10), 4);
    EXPECT_EQ(hub->countBuffer(15), -1);
    // Compares the pointers, not the contents: frames without input change share one record, which
    // callers therefore get as const.
    EXPECT_EQ(hub->getAvailableFrame(11), hub->getAvailableFrame(12)) << "one shared record";
}

TEST_F(HubTest, AStartAboveZeroAsksForOneResetWithItsState) {
    hub->onNetworkReceive(0, 2, Start(0).payload);
    EXPECT_FALSE(hub->needResetState()) << "a start at 0 loads nothing";
    EXPECT_FALSE(hub->TakeResetRequest());

    // A START above 0 means joining a running game: the emulation has to load this state before it
    // goes on from frame 120.
    hub->onNetworkReceive(0, 2, Start(120, "\x01\x02\x03").payload);
    EXPECT_TRUE(hub->needResetState());
    EXPECT_EQ(hub->resetFrame(), 120);
    EXPECT_EQ(hub->resetState(), (Bytes{1, 2, 3}));
    EXPECT_EQ(hub->cloudState().status, sys::STATE_RUNNING);
    // Taking the request moves frame and state out together and clears them, so the same state is
    // not loaded twice. Afterwards the flag is down, the frame 0 and the state absent.
    const auto request = hub->TakeResetRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->frame, 120);
    EXPECT_EQ(request->state, (Bytes{1, 2, 3}));
    EXPECT_FALSE(hub->needResetState());
    EXPECT_EQ(hub->resetFrame(), 0);
    EXPECT_FALSE(hub->resetState());
    EXPECT_FALSE(hub->TakeResetRequest()) << "taken once";
}

TEST_F(HubTest, OneHandlerPerEventAndTheThreeRemovals) {
    Listener a, b;
    hub->addListeners(a.Handler(), {MultiEvent::CONNECTING, MultiEvent::PLAYER_LEAVE});
    // An event has one handler. This call takes PLAYER_LEAVE away from `a`, which keeps
    // CONNECTING.
    hub->addListeners(b.Handler(), {MultiEvent::PLAYER_LEAVE, MultiEvent::PLAYER_JOIN});
    hub->fire(MultiEvent::CONNECTING, 5);
    hub->fire(MultiEvent::PLAYER_LEAVE, std::string("p2"));
    EXPECT_EQ(a.seen, std::vector<MultiEvent>{MultiEvent::CONNECTING});
    EXPECT_EQ(b.seen, std::vector<MultiEvent>{MultiEvent::PLAYER_LEAVE}) << "replaced";
    EXPECT_EQ(std::any_cast<std::string>(b.payloads[0]), "p2");

    // Two delegates built separately are equal when object and method both match. The removals
    // below rely on it, since each call to Handler() makes a new delegate.
    EXPECT_TRUE(a.Handler() == a.Handler());
    EXPECT_FALSE(a.Handler() == b.Handler());
    EXPECT_FALSE(a.Handler() == EventDelegate(&a, &Listener::Other));

    // Removal by event and handler does nothing unless that handler holds the event, so a late
    // removal by a replaced listener cannot cut off its successor.
    hub->removeListener(MultiEvent::PLAYER_JOIN, a.Handler());  // not a's: stays
    hub->fire(MultiEvent::PLAYER_JOIN);
    EXPECT_EQ(b.Count(MultiEvent::PLAYER_JOIN), 1u);
    hub->removeListener(MultiEvent::PLAYER_JOIN, b.Handler());
    hub->fire(MultiEvent::PLAYER_JOIN);
    EXPECT_EQ(b.Count(MultiEvent::PLAYER_JOIN), 1u);
    // Without a handler given, the event is cleared whoever holds it.
    hub->removeListener(MultiEvent::CONNECTING);
    hub->fire(MultiEvent::CONNECTING);
    EXPECT_EQ(a.Count(MultiEvent::CONNECTING), 1u);
    hub->addListeners(b.Handler(), {MultiEvent::LOGIN_FAILED});
    // Given the handler alone, every event it holds is dropped: here LOGIN_FAILED and the
    // PLAYER_LEAVE from the start. The 2 events seen are the earlier PLAYER_LEAVE and PLAYER_JOIN.
    hub->removeListener(b.Handler());
    hub->fire(MultiEvent::LOGIN_FAILED);
    hub->fire(MultiEvent::PLAYER_LEAVE);
    EXPECT_EQ(b.seen.size(), 2u) << "every registration of b is gone";
}

TEST_F(HubTest, EventsFromOtherThreadsArriveNextFrameInOrderDeliveredOutsideTheLock) {
    Listener a;
    hub->addListeners(a.Handler(), {MultiEvent::INGAME_READY, MultiEvent::STATUS_CHANGED,
                                    MultiEvent::PLAYER_JOIN});
    // The join makes sure both events are raised before the check that follows. An empty list then
    // shows that they wait for a frame, not that the thread was late.
    std::thread([&] {
        hub->fire(MultiEvent::STATUS_CHANGED, 42);
        hub->onNetworkReceive(0, 2, Start(0).payload);  // raises INGAME_READY on this thread
    }).join();
    EXPECT_TRUE(a.seen.empty());
    // A handler that waits for a thread raising an event: delivered under the lock it would
    // never return.
    a.then = [&](MultiEvent e, const std::any&) {
        // Limited to INGAME_READY, so that the PLAYER_JOIN raised here does not raise another one
        // when it is delivered in turn.
        if (e == MultiEvent::INGAME_READY)
            std::thread([&] { hub->fire(MultiEvent::PLAYER_JOIN); }).join();
    };
    Step();
    EXPECT_EQ(a.seen,
              (std::vector<MultiEvent>{MultiEvent::STATUS_CHANGED, MultiEvent::INGAME_READY}));
    // The 42 given to fire is gone: an event raised on another thread arrives without its payload,
    // so a handler has to read the data from the hub.
    EXPECT_FALSE(a.payloads[0].has_value());
    EXPECT_FALSE(a.payloads[1].has_value()) << "the frame does not cross threads";
    // An event raised during delivery joins the queue for the next frame and not the batch being
    // delivered, so this second frame is needed.
    Step();
    EXPECT_EQ(a.seen.back(), MultiEvent::PLAYER_JOIN) << "raised meanwhile: the next frame";
}

TEST_F(HubTest, ConnectingLoggingInAndTheDataOfTheGame) {
    Listener l;
    const std::vector<MultiEvent> all = {MultiEvent::CONNECTING, MultiEvent::CONNECTION_SUCCESS,
                                         MultiEvent::CONNECTION_FAILED, MultiEvent::LOGIN_SUCCESS,
                                         MultiEvent::LOGIN_FAILED};
    hub->addListeners(l.Handler(), all);
    // Values the server will put in its login reply; the checks after LOGIN_SUCCESS look for them
    // in the hub.
    match::LoginScript script;
    script.wattingSeconds = 45;
    script.framePerUpdate = 3;
    server.SetLogin(script);
    // The lobby's answer sets the token and the initial machine status at once and starts
    // connecting; the success arrives in a later frame.
    hub->onLoobyResult({"127.0.0.1", server.port(), "R7:lobby", 0});
    EXPECT_EQ(hub->multiToken, "R7:lobby");
    EXPECT_EQ(hub->cloudState().status, sys::STATE_INIT);
    // Port 1 must not replace the attempt under way; the port check below would show it.
    hub->Connect("127.0.0.1", 1);  // still connecting: nothing
    ASSERT_TRUE(Pump([&] { return l.Count(MultiEvent::CONNECTION_SUCCESS) == 1; }));
    // The mailbox keeps one event: CONNECTING, unless CONNECTED replaced it before a frame.
    EXPECT_TRUE(l.seen.front() == MultiEvent::CONNECTING ||
                l.seen.front() == MultiEvent::CONNECTION_SUCCESS);
    EXPECT_EQ(hub->connection().port(), server.port());

    hub->sendLogin("DV", 7);
    ASSERT_TRUE(Pump([&] { return l.Count(MultiEvent::LOGIN_SUCCESS) == 1; }));
    // Sent leaves out the pings, which the hub sends on its own, so the first entry is the login.
    const auto sent = Sent(server.latestConnection());
    ASSERT_FALSE(sent.empty());
    auto login = MessageCodec::Decode<sys::LoginRequest>(sent[0].payload.value_or(""));
    ASSERT_TRUE(login);
    // sendLogin takes game id and version as arguments, but the access code from the token the
    // lobby's answer stored.
    EXPECT_EQ(login->accesscode(), "R7:lobby");
    EXPECT_EQ(login->gameid(), "DV");
    EXPECT_EQ(login->version(), 7);
    // A reference into the listener's payloads, not a copy: use it before another event can make
    // that vector grow.
    const auto& reply = std::any_cast<const sys::LoginResponse&>(l.payloads.back());
    EXPECT_EQ(hub->accessKey, "R7");
    EXPECT_EQ(hub->playerId, reply.playerid());
    EXPECT_EQ(hub->wattingSeconds, 45);
    // The reconnect token of the reply takes the place of the lobby's token.
    EXPECT_EQ(hub->multiToken, reply.reconnecttoken());
    EXPECT_NE(hub->multiToken, "R7:lobby");
    EXPECT_EQ(hub->framePerUpdate, 3);
    EXPECT_EQ(hub->fasterFrame, 2);
    EXPECT_EQ(hub->cloudState().status, sys::STATE_WAITTING_PLAYER);

    // A handler registered just before the lobby's answer hears the new connection, also when
    // one was open.
    Listener fresh;
    hub->addListeners(fresh.Handler(),
                      {MultiEvent::CONNECTION_SUCCESS, MultiEvent::CONNECTION_LOST});
    // The lobby's answer closes the open connection without clearing the handlers, unlike
    // Disconnect(true), which would remove `fresh` before it hears anything.
    hub->onLoobyResult({"127.0.0.1", server.port(), "R8:lobby", 0});
    ASSERT_TRUE(Pump([&] { return fresh.Count(MultiEvent::CONNECTION_SUCCESS) == 1; }));
    EXPECT_EQ(fresh.Count(MultiEvent::CONNECTION_LOST), 0u) << "the old one closed silently";
}

TEST_F(HubTest, LoginRepliesRefusedOrWithOddFrameCounts) {
    Listener l;
    hub->addListeners(l.Handler(), {MultiEvent::LOGIN_SUCCESS, MultiEvent::LOGIN_FAILED});
    sys::LoginResponse refused;
    refused.set_result(false);
    refused.set_cause("Room is full");
    // Raised on the test's own thread, the event is delivered inside the call with its payload, so
    // no Step is needed.
    hub->onNetworkReceive(1, 0, Encode(refused));
    hub->onNetworkReceive(1, 0, std::nullopt);  // no result at all: refused, no cause
    ASSERT_EQ(l.seen,
              (std::vector<MultiEvent>{MultiEvent::LOGIN_FAILED, MultiEvent::LOGIN_FAILED}));
    EXPECT_EQ(std::any_cast<std::string>(l.payloads[0]), "Room is full");
    EXPECT_EQ(std::any_cast<std::string>(l.payloads[1]), "");

    // The frame count of the reply is held within 1 to 60: 0 and -4 become 1, 61 becomes 60.
    // fasterFrame follows the kept value, so 61 gives 59 and it does not go below 0.
    for (auto [sent, kept] : {std::pair{0, 1}, {-4, 1}, {61, 60}, {60, 60}, {2, 2}}) {
        sys::LoginResponse ok;
        ok.set_result(true);
        ok.set_frameperupdate(sent);
        hub->onNetworkReceive(1, 0, Encode(ok));
        EXPECT_EQ(hub->framePerUpdate, kept) << sent;
        EXPECT_EQ(hub->fasterFrame, kept - 1) << sent;
    }
}

TEST_F(HubTest, MachineStatusMessagesAndWhoPaused) {
    Listener l;
    hub->addListeners(l.Handler(), {MultiEvent::STATUS_CHANGED, MultiEvent::PLAYER_PAUSED,
                                    MultiEvent::PLAYER_RESUMED, MultiEvent::PLAYER_LEAVE,
                                    MultiEvent::PLAYER_JOIN});
    // The payload of the pause and resume events tells whether the named player is this one, by
    // comparing ids with playerId.
    hub->playerId = "me";
    auto player = [](const std::string& id) {
        sys::PlayerInfo p;
        p.set_playerid(id);
        return p;
    };
    sys::MessagePauseResponse mine;
    mine.set_status(sys::STATUS_MAINMENU);
    *mine.mutable_player() = player("me");
    *mine.mutable_machinestatus() = Machine(sys::STATE_PAUSEED, "me");
    hub->onNetworkReceive(1, 3, Encode(mine));
    EXPECT_TRUE(std::any_cast<bool>(l.payloads.back()));
    EXPECT_EQ(hub->cloudState().status, sys::STATE_PAUSEED);
    EXPECT_EQ(hub->cloudState().owner, "me");

    sys::MessageResumeResponse theirs;
    *theirs.mutable_player() = player("other");
    hub->onNetworkReceive(1, 4, Encode(theirs));
    EXPECT_FALSE(std::any_cast<bool>(l.payloads.back()));
    EXPECT_EQ(hub->cloudState().owner, "me") << "no machine status: kept";
    // Without a payload no player is named. With playerId set to "me" that counts as somebody
    // else, so the event still comes, with false.
    hub->onNetworkReceive(1, 4, std::nullopt);  // names nobody
    EXPECT_FALSE(std::any_cast<bool>(l.payloads.back()));

    sys::MessageMachineStatusChanged changed;
    *changed.mutable_status() = Machine(sys::STATE_READY);
    // A machine status replaces the stored one as a whole: this one has no owner, so the earlier
    // "me" goes too.
    hub->onNetworkReceive(1, 2, Encode(changed));
    EXPECT_EQ(StatusCode(std::any_cast<sys::MachineStatus>(l.payloads.back())), sys::STATE_READY);
    EXPECT_EQ(hub->cloudState().owner, "");
    const size_t events = l.seen.size();
    hub->onNetworkReceive(1, 2, std::nullopt);  // without its status: dropped
    // Protobuf reads the appended bytes as one more field of the same message, so a valid start
    // does not save it. The event count shows that neither message raised anything.
    hub->onNetworkReceive(1, 2, Encode(changed) + std::string("\x08\x07"));  // bad enum
    EXPECT_EQ(l.seen.size(), events);

    // A player leaving asks for a fresh backup of the state; the flag is down until then.
    EXPECT_FALSE(hub->needBackupState);
    sys::PlayerLeaveResponse leave;
    *leave.mutable_player() = player("other");
    *leave.mutable_machinestatus() = Machine(sys::STATE_WAITTING_PLAYER);
    hub->onNetworkReceive(1, 5, Encode(leave));
    EXPECT_TRUE(hub->needBackupState) << "set before the event";
    EXPECT_EQ(std::any_cast<sys::PlayerInfo>(l.payloads.back()).playerid(), "other");
    EXPECT_EQ(hub->cloudState().status, sys::STATE_WAITTING_PLAYER);
    // The join is raised even without a payload, so a handler cannot count on a player in it.
    hub->onNetworkReceive(1, 6, std::nullopt);
    EXPECT_EQ(l.seen.back(), MultiEvent::PLAYER_JOIN);
}

TEST_F(HubTest, SendsAreTheFramesOfTheWire) {
    const int id = LogIn();
    // The login is already among the sent frames; the checks below index from here, past it.
    const size_t before = Sent(id).size();
    hub->sendReady();
    hub->sendInput(Bytes{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    hub->sendPause(2);
    hub->sendPause(9);  // no such status: not sent
    hub->sendResume();
    hub->sendUploadState(Bytes{9, 9}, 77);
    // The frame number goes out even when there is no state, so the server can tell which request
    // this answers.
    hub->sendUploadState(std::nullopt, 78);
    hub->sendNetworkCheckResponse();
    // Eight calls, of which sendPause(9) sends nothing: seven frames. Another thread writes them,
    // so the test waits for the server to have them.
    ASSERT_TRUE(server.WaitUntil([&] { return Sent(id).size() >= before + 7; }));
    const auto sent = Sent(id);
    std::vector<std::pair<int, int>> kinds;
    for (size_t i = before; i < sent.size(); ++i)
        kinds.emplace_back(sent[i].group, sent[i].command);
    // Pairs of group and command in the order of the calls; the two uploads share 1, 7. A frame
    // sent for status 9 would appear as a second 1, 3.
    EXPECT_EQ(kinds, (std::vector<std::pair<int, int>>{
                         {0, 1}, {0, 3}, {1, 3}, {1, 4}, {1, 7}, {1, 7}, {1, 8}}));
    EXPECT_FALSE(sent[before].payload) << "READY: 01 01";
    EXPECT_EQ(MessageCodec::Decode<ingame::MessageInput>(*sent[before + 1].payload)->input().size(),
              13u);
    EXPECT_EQ(
        StatusCode(*MessageCodec::Decode<sys::MessagePauseRequest>(*sent[before + 2].payload)), 2);
    EXPECT_FALSE(sent[before + 3].payload) << "resume: 01 24";
    auto up = MessageCodec::Decode<sys::UploadGameState>(*sent[before + 4].payload);
    EXPECT_EQ(up->frame(), 77);
    EXPECT_EQ(up->state(), "\x09\x09");
    up = MessageCodec::Decode<sys::UploadGameState>(sent[before + 5].payload.value_or(""));
    EXPECT_EQ(up->frame(), 78);
    EXPECT_FALSE(up->has_state()) << "a failed compression still uploads, without state";
    EXPECT_FALSE(sent[before + 6].payload) << "the probe's answer: 01 28";
}

TEST_F(HubTest, DisconnectLeavesNothingAndTheNextConnectStartsClean) {
    Connect();
    Listener l;
    hub->addListeners(l.Handler(), {MultiEvent::CONNECTION_LOST, MultiEvent::STATUS_CHANGED});
    // Leaves something behind in each place that Disconnect has to clear: a released frame here,
    // and a queued event from the thread below.
    hub->onNetworkReceive(0, 2, Start(0).payload);
    // Raised on another thread, so it stays queued: no frame runs before the Disconnect.
    std::thread([&] { hub->fire(MultiEvent::STATUS_CHANGED); }).join();
    // Clears handlers, queue and buffer, yet still reports its own CONNECTION_LOST in the next
    // frame. `l` is gone by then, while `later`, registered in between, hears it and not the old
    // STATUS_CHANGED.
    hub->Disconnect(true);
    EXPECT_EQ(hub->getAvailableFrame(0), nullptr) << "the buffer is empty";
    Listener later;
    hub->addListeners(later.Handler(), {MultiEvent::CONNECTION_LOST, MultiEvent::STATUS_CHANGED});
    Step();
    EXPECT_TRUE(l.seen.empty()) << "no handler and no queued event left";
    EXPECT_EQ(later.seen, std::vector<MultiEvent>{MultiEvent::CONNECTION_LOST})
        << "the loss reaches a handler registered before the next frame";
    EXPECT_EQ(hub->cloudState().status, sys::STATE_RUNNING) << "the game's data stays";

    // The machine status that outlived the Disconnect is reset here, when a new connection starts:
    // INIT, no owner, and a buffer without frames.
    hub->Connect("127.0.0.1", server.port());
    EXPECT_EQ(hub->cloudState().status, sys::STATE_INIT);
    EXPECT_EQ(hub->cloudState().owner, "");
    EXPECT_EQ(hub->getAvailableFrame(0), nullptr);
}
