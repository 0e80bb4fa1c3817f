// The play scene's online event handler in the real "Game" scene, with the hub logged into a
// room of the match server on loopback and a scripted partner in the other seat.
#include "engine/ui/Image.h"
#include "framework/DialogConfirmation.h"
#include "msg_ingame.pb.h"
#include "msg_system.pb.h"
#include "multiplayer/CorvaneMultiEventHandle.h"
#include "multiplayer/DialogWaitingMult.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/WifiSignalUIController.h"
#include "multiplayer/proto/MessageCodec.h"
#include "servers/match/MatchServer.h"
#include "servers/match/SeatClient.h"
#include "tests/emulation/session/GameFixture.h"

using namespace sessiontest;
namespace sys = proto::msg_system;
using State = CorvaneMultiEventHandle::StateEvent;

namespace {

// SetUp brings a whole online match into play, and each case then disturbs it from one side:
// through the scene's buttons, through the scripted partner, or through messages the server is
// made to send. The handler's reaction is read from its state, from the dialog on top and from the
// frames the server received. The order in SetUp matters: managers first, then both logins, then
// the online scene, and the partner's ready last, since the room starts when both sides are ready.
// The id must name the hub's current connection, as Sent and the server's messages go by it.
class OnlineHandlerTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        StartGame();  // the managers and the hub
        world().LoadSceneNow(kMainMenuScene);
        id = LogIn(lobbyToken);
        ASSERT_TRUE(partner->Login("R1:b"));
        // The scene is loaded once the hub knows that both seats are taken, so the handler does
        // not begin by waiting for a partner.
        ASSERT_TRUE(
            player.WaitUntil([&] { return hub()->cloudState().status == sys::STATE_READY; }));
        StartGame(PlayingMode::Multiplayer_Online);
        ASSERT_NE(handler(), nullptr);
        partner->SendReady();
        ASSERT_TRUE(partner->WaitFor(0, 2)) << "the room runs";
    }

    MultiplayerManager* hub() { return MultiplayerManager::Instance(); }
    CorvaneMultiEventHandle* handler() {
        auto* s = scene();
        // The result is null both when no scene is up and when the scene has some other kind of
        // handler.
        return s ? dynamic_cast<CorvaneMultiEventHandle*>(s->corvaneMultiEventHandle.get())
                 : nullptr;
    }
    // Only the dialog on top is looked at, so null can also mean that another dialog covers this
    // one.
    DialogWaitingMult* Waiting() { return dynamic_cast<DialogWaitingMult*>(TopDialog()); }
    DialogConfirmation* Confirmation() { return dynamic_cast<DialogConfirmation*>(TopDialog()); }
    bool PauseMenuOpen() {
        // The pointer is tested first, because with no pause dialog and nothing open both sides of
        // the comparison would be null and count as equal.
        return scene()->dialogPause && TopDialog() == scene()->dialogPause.get();
    }

    int LogIn(const std::string& token) {
        hub()->onLoobyResult({"127.0.0.1", server.port(), token, 0});
        EXPECT_TRUE(player.WaitUntil(
            [&] { return hub()->connection().state() == NetworkStatus::CONNECTED; }));
        hub()->sendLogin("DV", 1);
        EXPECT_TRUE(player.WaitUntil([&] { return !hub()->playerId.empty(); }));
        // The partner's client exists before this login, so the connection accepted last is the
        // hub's.
        return server.latestConnection();
    }
    // The hub's frames of a kind on its current connection.
    std::vector<match::Frame> Sent(int group, int command) {
        std::vector<match::Frame> out;
        for (auto& f : server.ReceivedFrom(id))
            if (f.group == group && f.command == command) out.push_back(f);
        return out;
    }
    int32_t PauseStatusOf(const match::Frame& f) {
        // A frame without a payload is decoded as an empty message instead of being read through
        // an empty optional.
        return StatusCode(*MessageCodec::Decode<sys::MessagePauseRequest>(f.payload.value_or("")));
    }
    // A pause or resume notice as the server sends it, with the machine status given.
    void Notice(int command, std::optional<sys::MachineStatusCode> status, const std::string& owner,
                const std::string& who) {
        std::string machine;
        // With no status the machine bytes stay empty, and the notice then carries that field with
        // length 0.
        if (status) {
            sys::MachineStatus m;
            m.set_status(*status);
            if (!owner.empty()) m.set_owner(owner);
            MessageCodec::Encode(m, machine);
        }
        std::string player;
        sys::PlayerInfo p;
        p.set_playerid(who);
        MessageCodec::Encode(p, player);
        // PlayerInfo and MachineStatus are fields 2 and 3 of the pause notice, 1 and 2 of the
        // resume notice; a status-less machine status is sent as such (no encoder writes it).
        auto field = [](int number, const std::string& bytes) {
            // This is the protobuf layout for an embedded message: the tag byte is the field
            // number shifted by three, plus 2 for the wire type, so field 2 gives 0x12 and field 3
            // gives 0x1A.
            std::string out(1, static_cast<char>(number << 3 | 2));
            // The length takes a single byte, which is valid up to 127; the ids used here stay far
            // below that.
            out.push_back(static_cast<char>(bytes.size()));
            return out + bytes;
        };
        const int base = command == 3 ? 2 : 1;
        // The pause notice begins with its field 1 set to 1. The length is passed to the string
        // explicitly, so the content does not depend on a terminator.
        std::string payload = command == 3 ? std::string("\x08\x01", 2) : "";
        payload += field(base, player) + field(base + 1, machine);
        server.SendFrame(id, 1, command, payload);
    }
    template <class M>
    void ServerSends(int command, const M& m) {
        server.SendMessage(id, 1, command, m);
    }

    const std::string lobbyToken = "R1:a";
    // The server has to be declared before the partner, whose initializer asks for its port.
    // Members are also destroyed in reverse order, so the partner goes before the server.
    match::MatchServer server{match::MatchServer::Options{.stepSeconds = 0}};
    std::unique_ptr<match::SeatClient> partner = std::make_unique<match::SeatClient>(server.port());
    int id = 0;
};

TEST_F(OnlineHandlerTest, WhoPausedSeesThePauseMenuTheOtherTheWaitingLook) {
    // This player pauses: one request, and the server's notice naming this player changes
    // nothing more.
    ASSERT_TRUE(ClickPause());
    EXPECT_EQ(handler()->currentState, State::PAUSE_MENU);
    ASSERT_TRUE(player.WaitUntil([&] { return Sent(1, 3).size() == 1; }));
    EXPECT_EQ(PauseStatusOf(Sent(1, 3)[0]), sys::STATUS_MAINMENU);
    ASSERT_TRUE(partner->WaitFor(1, 3)) << "the partner hears of it";
    // The machine status shows that the server's notice has reached the hub; the short wait after
    // it gives a second dialog the chance to appear.
    ASSERT_TRUE(player.WaitUntil([&] { return hub()->cloudState().status == sys::STATE_PAUSEED; }));
    player.Linger(0.05);
    EXPECT_TRUE(PauseMenuOpen());
    EXPECT_EQ(OpenCount(), 1u);

    // Resume: the request goes out; the server's notice with the machine running ends it.
    ASSERT_TRUE(ClickResume());
    ASSERT_TRUE(player.WaitUntil([&] { return Sent(1, 4).size() == 1; }));
    // The click sends a request, and the handler goes back to PLAYING when the server's notice
    // arrives.
    ASSERT_TRUE(player.WaitUntil([&] { return handler()->currentState == State::PLAYING; }));
    EXPECT_EQ(host()->State(), ConsoleState::Playing);

    // The partner pauses: the waiting look counting down from the waiting time.
    sys::MessagePauseRequest pause;
    pause.set_status(sys::STATUS_MAINMENU);
    partner->SendMessage(1, 3, pause);
    ASSERT_TRUE(player.WaitUntil([&] { return Waiting() != nullptr; }));
    EXPECT_EQ(handler()->currentState, State::WAITING_MENU);
    EXPECT_EQ(Waiting()->CurrentStateDialog(), DIALOGWAITINSTATE::PAUSE);
    EXPECT_NEAR(Waiting()->timeLeft(), hub()->wattingSeconds, 0.5);
    EXPECT_EQ(host()->State(), ConsoleState::Pausing);
    partner->SendMessage(1, 3, pause);  // a second notice: nothing more
    // The server has sent the partner three pause notices by then, one for this player's pause and
    // two for its own, so the repeated one has been dealt with.
    ASSERT_TRUE(partner->WaitFor(1, 3, 3));
    player.Linger(0.05);
    EXPECT_EQ(OpenCount(), 1u);

    // Leaving the pause menu that this handler did not enter sends no resume.
    scene()->SendMultiplayerOnlineEventInternal(MenuEvent::ON_EXIT_PAUSE_MENU);
    partner->SendMessage(1, 4, sys::MessageResumeRequest());
    ASSERT_TRUE(player.WaitUntil([&] { return handler()->currentState == State::PLAYING; }));
    EXPECT_EQ(OpenCount(), 0u) << "the waiting look closes when the machine runs";
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
    // The one resume is still that of the first half, so neither leaving the menu nor the
    // partner's resume made this player send another.
    EXPECT_EQ(Sent(1, 4).size(), 1u);
}

TEST_F(OnlineHandlerTest, ResumeNoticesThatDoNotRunAreHandledAsPausesOrErrors) {
    const std::string me = hub()->playerId;
    // The notice says resume, but its machine status says paused, and the status decides. The
    // owner then chooses the look: this player's id gives the menu, a different one the waiting
    // dialog.
    Notice(4, sys::STATE_PAUSEED, me, "other");
    ASSERT_TRUE(player.WaitUntil([&] { return PauseMenuOpen(); })) << "paused and owner: the menu";
    EXPECT_EQ(handler()->currentState, State::PAUSE_MENU);
    EXPECT_TRUE(Sent(1, 3).empty()) << "the handler's own menu sends no second pause";

    Notice(4, sys::STATE_PAUSEED, "other", "other");
    ASSERT_TRUE(player.WaitUntil([&] { return Waiting() != nullptr; }))
        << "not owner: the waiting look";
    EXPECT_FALSE(scene()->dialogPause && scene()->dialogPause->gameObject()->activeSelf() &&
                 TopDialog() == scene()->dialogPause.get());

    // A pause notice whose machine is ready contradicts itself, so it ends in an error message
    // that names the status and the owner.
    Notice(3, sys::STATE_READY, "x", "other");
    ASSERT_TRUE(player.WaitUntil([&] { return Confirmation() != nullptr; }));
    EXPECT_EQ(Confirmation()->txtTitle->text, "Error");
    EXPECT_EQ(Confirmation()->txtContent->text, "Error with cloudState:STATE_READY owner:x");
    EXPECT_EQ(handler()->currentState, State::WAITING_MENU) << "play state unchanged";

    Notice(4, std::nullopt, "", "other");  // a machine status without its status
    // The old error dialog may still be on top when this notice arrives, so the wait is for the
    // new text and not just for a confirmation.
    ASSERT_TRUE(player.WaitUntil([&] {
        return Confirmation() &&
               Confirmation()->txtContent->text == "Error with cloudState:0 owner:";
    }));
}

TEST_F(OnlineHandlerTest, BackgroundAndForegroundPauseAndResumeEvenFromTheMenu) {
    ASSERT_TRUE(ClickPause());
    world().SetApplicationPause(true);
    // The application goes away and comes back while the menu is open, which adds a pause with the
    // interrupt status and a resume to the pause the menu had sent.
    world().SetApplicationPause(false);
    ASSERT_TRUE(player.WaitUntil([&] { return Sent(1, 3).size() == 2 && Sent(1, 4).size() == 1; }));
    EXPECT_EQ(PauseStatusOf(Sent(1, 3)[0]), sys::STATUS_MAINMENU);
    EXPECT_EQ(PauseStatusOf(Sent(1, 3)[1]), sys::STATUS_INTERRUPT);
}

TEST_F(OnlineHandlerTest, APartnerWhoLeavesIsAwaitedWithTheRoomCodeAndMayComeBack) {
    // The partner's login answer has already arrived in SetUp; it is fetched again here for the
    // player id and the reconnect token.
    const auto first = partner->WaitFor(1, 0);
    sys::LoginResponse partnerLogin;
    ASSERT_TRUE(partnerLogin.ParseFromString(first->payload.value_or("")));
    partner->Close();
    ASSERT_TRUE(player.WaitUntil([&] { return Waiting() != nullptr; }));
    EXPECT_EQ(handler()->currentState, State::WAITTING_OTHER_PLAYER_DISCONECT_MENU);
    EXPECT_EQ(Waiting()->CurrentStateDialog(), DIALOGWAITINSTATE::WAITING);
    EXPECT_EQ(Waiting()->roomCode(), "R1") << "unencoded";
    EXPECT_NEAR(Waiting()->timeLeft(), hub()->wattingSeconds, 0.5);
    ASSERT_TRUE(player.WaitUntil([&] { return Sent(1, 7).size() == 1; })) << "the state goes up";
    sys::PlayerLeaveResponse again;
    again.mutable_player()->set_playerid(partnerLogin.playerid());
    // The server is made to report the same leave twice, which must neither open a second dialog
    // nor restart the wait as a new one.
    ServerSends(5, again);
    player.Linger(0.05);
    EXPECT_EQ(OpenCount(), 1u) << "a second leave shows nothing more";

    // Back with its reconnect token: ready, the look closes, play goes on.
    partner = std::make_unique<match::SeatClient>(server.port());
    ASSERT_TRUE(partner->Login(partnerLogin.reconnecttoken()));
    ASSERT_TRUE(player.WaitUntil([&] { return handler()->currentState == State::PLAYING; }));
    EXPECT_EQ(OpenCount(), 0u);
    EXPECT_EQ(host()->State(), ConsoleState::Playing);
    // Time enough under ThreadSanitizer on a busy machine.
    ASSERT_TRUE(player.WaitUntil([&] { return Sent(0, 1).size() >= 2; }, 15)) << "READY again";
    partner->SendReady();
    const auto start = partner->WaitFor(0, 2);
    ASSERT_TRUE(start);
    auto m =
        MessageCodec::Decode<proto::msg_ingame::MessageFrameStart>(start->payload.value_or(""));
    auto up = MessageCodec::Decode<sys::UploadGameState>(Sent(1, 7)[0].payload.value_or(""));
    // The START that the returning partner receives must carry the frame and the state this player
    // uploaded, or the two machines would continue from different points.
    EXPECT_EQ(m->frame(), up->frame()) << "START from the uploaded state";
    EXPECT_EQ(m->state(), up->state());
}

TEST_F(OnlineHandlerTest, TheWaitForAPartnerEndsInTheMainMenu) {
    partner->Close();
    ASSERT_TRUE(player.WaitUntil([&] { return Waiting() != nullptr; }));
    // The clock is moved one second past the waiting time, so the countdown is certain to have run
    // out.
    Advance(hub()->wattingSeconds + 1.0);
    ASSERT_TRUE(player.WaitUntil([&] { return world().activeScene()->name() == kMainMenuScene; }));
    EXPECT_EQ(hub()->connection().state(), NetworkStatus::NONE) << "left without event";
}

TEST_F(OnlineHandlerTest, ALostConnectionShowsTheRetryLookOnceAndRetryLogsInAgain) {
    // The token and the player id are read before the connection is cut, to be compared with what
    // the retry sends and gets back.
    const std::string token = hub()->multiToken;
    const std::string me = hub()->playerId;
    server.Close(id);
    ASSERT_TRUE(player.WaitUntil([&] { return Waiting() != nullptr; }));
    EXPECT_EQ(handler()->currentState, State::RETRY_FROM_DISCONECT_MENU);
    EXPECT_EQ(Waiting()->CurrentStateDialog(), DIALOGWAITINSTATE::INTERRUPT);
    DialogWaitingMult* look = Waiting();
    hub()->fire(MultiEvent::CONNECTION_LOST);
    Step();
    EXPECT_EQ(Waiting(), look) << "twice in a row: shown once";
    EXPECT_EQ(OpenCount(), 1u);

    // The count is taken before the click, so a higher number means a new connection and not the
    // one just closed.
    const int accepted = server.accepted();
    look->OnRetryClick();
    ASSERT_TRUE(player.WaitUntil([&] { return server.accepted() > accepted; }));
    // From here Sent looks at the new connection, whose list starts empty. That is why one login
    // and one READY are expected, whatever the first connection had sent.
    id = server.latestConnection();
    ASSERT_TRUE(player.WaitUntil([&] { return Sent(1, 0).size() == 1; }));
    auto login = MessageCodec::Decode<sys::LoginRequest>(Sent(1, 0)[0].payload.value_or(""));
    EXPECT_EQ(login->accesscode(), token) << "the reconnect token";
    EXPECT_NE(token, lobbyToken);
    ASSERT_TRUE(player.WaitUntil([&] { return handler()->currentState == State::PLAYING; }));
    EXPECT_EQ(hub()->playerId, me) << "the same seat";
    EXPECT_EQ(OpenCount(), 0u);
    ASSERT_TRUE(player.WaitUntil([&] { return Sent(0, 1).size() == 1; })) << "READY";
}

TEST_F(OnlineHandlerTest, ARefusedLoginShowsTheServersCauseAndLeadsToTheMainMenu) {
    sys::LoginResponse refused;
    refused.set_result(false);
    refused.set_cause("Room is closed");
    ServerSends(0, refused);
    ASSERT_TRUE(player.WaitUntil([&] { return Confirmation() != nullptr; }));
    EXPECT_EQ(Confirmation()->txtTitle->text, "Connection");
    EXPECT_EQ(Confirmation()->txtContent->text, "Room is closed");
    // With no cause in the answer the dialog falls back to a fixed text.
    refused.clear_cause();
    ServerSends(0, refused);
    ASSERT_TRUE(player.WaitUntil([&] {
        return Confirmation() && Confirmation()->txtContent->text == "Exception in server-side";
    }));
    Confirmation()->OnButtonClicked();
    ASSERT_TRUE(player.WaitUntil([&] { return world().activeScene()->name() == kMainMenuScene; }));
    EXPECT_EQ(hub()->connection().state(), NetworkStatus::NONE);
}

TEST_F(OnlineHandlerTest, QuittingLeavesTheRoomWithoutEventAndOtherStatusesChangeNothing) {
    sys::MessageMachineStatusChanged waiting;
    waiting.mutable_status()->set_status(sys::STATE_WAITTING_PLAYER);
    ServerSends(2, waiting);
    player.Linger(0.05);
    EXPECT_EQ(OpenCount(), 0u);
    // A status that only says the room is waiting must not make the handler announce itself again.
    EXPECT_TRUE(Sent(0, 1).size() == 1) << "READY only as the session woke";

    scene()->OnQuitMultiplayer("");
    ASSERT_TRUE(player.WaitUntil([&] { return world().activeScene()->name() == kMainMenuScene; }));
    EXPECT_EQ(hub()->connection().state(), NetworkStatus::NONE);
    ASSERT_TRUE(partner->WaitFor(1, 5)) << "the partner sees this player leave";
}

// ---- the signal icon

WifiSignalUIController* Signal() {
    // The argument true extends the search to inactive objects, which is needed because the icon's
    // object can be switched off.
    return engine::FindObjectOfType<WifiSignalUIController>(true);
}

TEST_F(OnlineHandlerTest, TheSignalIconIsDimExceptForFiveSecondsAfterATap) {
    WifiSignalUIController* signal = Signal();
    ASSERT_NE(signal, nullptr);
    EXPECT_TRUE(signal->wifiSignalObject->activeInHierarchy());
    ASSERT_EQ(signal->templateWifiSignalList.size(), 4u);
    // Three pings are answered before the icon is read, and the second after them gives it time to
    // refresh to the highest of its four levels.
    ASSERT_TRUE(player.WaitUntil([&] { return hub()->pinger().number() == 3; }));
    Advance(1.0);
    engine::Image* image = signal->WifiImage.get();
    EXPECT_FLOAT_EQ(image->color.a, 0.5f) << "dim from the start";
    EXPECT_EQ(image->sprite, signal->templateWifiSignalList[3]);

    signal->OnWifiSignalClick();
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    Advance(4.0);
    // The second tap comes 4 s after the first and starts the five seconds anew. At 8.5 s the icon
    // is still bright, though the first tap would have ended at 5 s, and at 10 s it is dim.
    signal->OnWifiSignalClick();  // again: bright until 5 s after this one
    Advance(4.5);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    Advance(1.5);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);

    server.Close(id);
    ASSERT_TRUE(
        player.WaitUntil([&] { return hub()->connection().state() == NetworkStatus::NONE; }));
    // The icon changes on its own refresh and not at the moment of the loss, so some time has to
    // pass before the sprite is read.
    Advance(1.0);
    EXPECT_EQ(image->sprite, signal->templateWifiSignalList[0]) << "offline: level 0";
}

// The case uses the plain scene fixture, so no server, login or partner is set up for modes that
// do not need them.
TEST_F(GameSceneTest, TheSignalIconIsHiddenOutsideOnlinePlay) {
    for (PlayingMode mode : {PlayingMode::Single, PlayingMode::Multiplayer_Local}) {
        StartGame(mode);
        WifiSignalUIController* signal = Signal();
        ASSERT_NE(signal, nullptr);
        EXPECT_FALSE(signal->wifiSignalObject->activeSelf());
        // The sprite and the alpha are recorded first and compared after two seconds, long enough
        // for the refresh that would run in online play.
        const auto sprite = signal->WifiImage->sprite;
        const float alpha = signal->WifiImage->color.a;
        Advance(2.0);
        EXPECT_EQ(signal->WifiImage->sprite, sprite) << "never refreshed";
        EXPECT_EQ(signal->WifiImage->color.a, alpha);
    }
}

}  // namespace
