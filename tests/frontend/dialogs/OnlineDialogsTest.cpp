// The two-player menu online, against the local backend's lobby and a match server on
// loopback with a partner of our own in the other seat: quick join into the room dialog and
// play, the room's time-out and retry, create, a failed find, and dialogs closed early.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/CorvaneSDK.h"
#include "framework/DialogConfirmation.h"
#include "framework/GameConfigs.h"
#include "frontend/DiaLogCreateJoinHost.h"
#include "frontend/DialogMultiplayer.h"
#include "frontend/DialogQuickJoinRoom.h"
#include "multiplayer/MultiplayerManager.h"
#include "scenes/MultiplayerTemplates.h"
#include "servers/match/MatchServer.h"
#include "servers/match/SeatClient.h"
#include "tests/emulation/flows/FlowsFixture.h"

using namespace flowstest;

namespace {

// Drives the online menu through real lobby requests and match logins, with the lobby pointed at a
// match server that the fixture owns. Requests finish after the click that starts them, so tests
// wait with WaitUntil for a dialog or state before reading it. Two-player starts need the partner:
// a test takes the room code from the dialog's own text or field and logs a second client into
// that room. The failure tests change the lobby's address or the server's login answer before the
// click that depends on it.
class OnlineDialogsTest : public GameStartsTest {
protected:
    void SetUp() override {
        GameStartsTest::SetUp();
        // Without a listening server its port would be useless to the lobby, so the setup stops
        // here.
        ASSERT_TRUE(server.ok());
        backend->lobby().SetMatchServer("127.0.0.1", server.port());
    }
    DialogMultiplayer* OpenMenu() {
        auto* menu =
            dynamic_cast<DialogMultiplayer*>(Open(scenes::MultiplayerTemplates::Menu(), "ONLINE"));
        Step();
        return menu;
    }
    MultiplayerManager* hub() { return MultiplayerManager::Instance(); }
    // Cuts the room code out of the rich text: it starts after the 10 characters of the colour
    // mark and runs to the next '<'. A text without the mark, such as the time-out message, gives
    // an empty string.
    std::string RoomOf(const std::string& content) {
        const size_t at = content.find("#FFE400FF>");
        if (at == std::string::npos) return "";
        const size_t from = at + 10;
        return content.substr(from, content.find('<', from) - from);
    }
    // The partner takes the other seat of the room.
    bool PartnerJoins(const std::string& room) {
        // The client is kept in the fixture so that it outlives this call and holds its seat while
        // the test waits for the start. The login text is the room code, a colon and a name; a
        // login without a value returns false.
        partner = std::make_unique<match::SeatClient>(server.port());
        return partner->Login(room + ":partner").has_value();
    }

    match::MatchServer server;
    // Declared after server, so it is destroyed first and the client is gone before the server it
    // talks to.
    std::unique_ptr<match::SeatClient> partner;
};

TEST_F(OnlineDialogsTest, QuickJoinWaitsInTheRoomAndPlaysOnceThePartnerComes) {
    DialogMultiplayer* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->QuickButton->activeSelf());
    menu->OnQuickJoinClicked();
    EXPECT_TRUE(menu->LoadingObject->activeSelf());
    ASSERT_TRUE(player.WaitUntil([&] { return player.Top<DialogQuickJoinRoom>() != nullptr; }));
    auto* room = player.Top<DialogQuickJoinRoom>();
    EXPECT_FALSE(menu->LoadingObject->activeSelf());
    EXPECT_FALSE(menu->IsQuickJoin);
    EXPECT_NE(room->txtContent->text.find("(-30s)"), std::string::npos) << room->txtContent->text;
    // The code on screen has to equal the hub's access key, since it is all that a partner has to
    // find the room by.
    const std::string code = RoomOf(room->txtContent->text);
    EXPECT_EQ(code, hub()->accessKey);
    EXPECT_FALSE(room->btnRetry->activeSelf());
    player.Play(1.1);
    EXPECT_NE(room->txtContent->text.find("(-29s)"), std::string::npos);

    ASSERT_TRUE(PartnerJoins(code));
    ASSERT_TRUE(WaitForStart());
    EXPECT_EQ(starts[0].mode, PlayingMode::Multiplayer_Online);
}

TEST_F(OnlineDialogsTest, ARoomNobodyJoinsTimesOutAndRetryCreatesANewOne) {
    OpenMenu()->OnQuickJoinClicked();
    ASSERT_TRUE(player.WaitUntil([&] { return player.Top<DialogQuickJoinRoom>() != nullptr; }));
    auto* room = player.Top<DialogQuickJoinRoom>();
    // Read now, because the time-out replaces the text that holds the code, and the code is needed
    // later to look up the old room and to compare it with the new one.
    const std::string first = RoomOf(room->txtContent->text);
    // The countdown starts at 30, so 29.0 s leaves (-1s), and the further 1.1 s goes past the end
    // to the retry look.
    player.Play(29.0);
    EXPECT_NE(room->txtContent->text.find("(-1s)"), std::string::npos);
    player.Play(1.1);
    EXPECT_EQ(room->state, DIALOGSTATE::RETRY);
    EXPECT_EQ(room->txtContent->text, L("_DIALOG_WAITING_MULTI_CONTENT_QUICKJOIN_2"));
    EXPECT_EQ(room->txtbtnNegative->text, L("_DIALOG_BUTTON_QUIT"));
    EXPECT_TRUE(room->btnRetry->activeSelf());
    // This waits on the server's own view of the room: the seat must become free there, not just
    // in the dialog.
    ASSERT_TRUE(server.WaitUntil([&] { return server.Room(first)->seated == 0; }))
        << "the connection is closed";
    EXPECT_EQ(player.Top<DialogQuickJoinRoom>(), room) << "silently";

    // Retry reuses the open dialog: it returns to WAITING_PLAYER with another code and a full 30
    // s, so the partner must join the second room.
    room->OnRetryClick();
    ASSERT_TRUE(player.WaitUntil([&] { return room->state == DIALOGSTATE::WAITING_PLAYER; }));
    const std::string second = RoomOf(room->txtContent->text);
    EXPECT_NE(second, first) << "a new room";
    EXPECT_NE(room->txtContent->text.find("(-30s)"), std::string::npos);
    ASSERT_TRUE(PartnerJoins(second));
    ASSERT_TRUE(WaitForStart());
    EXPECT_EQ(starts[0].mode, PlayingMode::Multiplayer_Online);
}

TEST_F(OnlineDialogsTest, ACreatedRoomShowsItsCodeAndPlaysOnceThePartnerComes) {
    OpenMenu()->OnCreateHostClicked();
    // Creating a room needs an answer from the lobby, so the dialog appears later; a join dialog,
    // as in the tests below, is there right after the click.
    ASSERT_TRUE(player.WaitUntil([&] { return player.Top<DiaLogCreateJoinHost>() != nullptr; }));
    auto* host = player.Top<DiaLogCreateJoinHost>();
    EXPECT_EQ(host->hostType, DialogHostType::HOST);
    EXPECT_EQ(host->shownCode(), hub()->accessKey);
    ASSERT_TRUE(PartnerJoins(host->shownCode()));
    ASSERT_TRUE(WaitForStart());
    EXPECT_EQ(starts[0].mode, PlayingMode::Multiplayer_Online);
}

TEST_F(OnlineDialogsTest, AFindOfAnUnknownRoomClosesTheDialogAndSaysWhy) {
    OpenMenu()->OnJoinHostClicked("");
    auto* guest = player.Top<DiaLogCreateJoinHost>();
    ASSERT_NE(guest, nullptr);
    // No room with this code has been created, so the find itself fails. That closes the dialog,
    // unlike a refused login, and guest must not be used after the wait.
    guest->inputRoomCode->SetText("R99999");
    Step();
    guest->OnConfirmButtonClicked("");
    ASSERT_TRUE(player.WaitUntil([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    EXPECT_EQ(player.TopTitle(), "Connection");
    EXPECT_EQ(player.TopContent(), L("Room not found"));
    EXPECT_EQ(player.CountOpen<DiaLogCreateJoinHost>(), 0);
}

TEST_F(OnlineDialogsTest, AMatchServerThatDoesNotAnswerGivesTheConnectionConfirmation) {
    uint16_t closed = 0;
    {
        // A short-lived server supplies a port number and is destroyed at the end of the block, so
        // nothing of this test listens there when the lobby hands the port out.
        match::MatchServer gone;
        closed = gone.port();
    }
    backend->lobby().SetMatchServer("127.0.0.1", closed);
    DialogMultiplayer* menu = OpenMenu();
    menu->OnQuickJoinClicked();
    ASSERT_TRUE(player.WaitUntil([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    EXPECT_EQ(player.TopTitle(), "Connection");
    EXPECT_EQ(player.TopContent(), L("_MESSAGE_CONNECTION_FAILED"));
    EXPECT_FALSE(menu->LoadingObject->activeSelf());
    EXPECT_EQ(player.CountOpen<DialogQuickJoinRoom>(), 0);
}

TEST_F(OnlineDialogsTest, ARefusedLoginKeepsTheGuestsDialogOpen) {
    // A room the lobby knows.
    std::string room;
    // The room is made by a direct request, so the later find succeeds and only the login can
    // fail. Its code is the part of the token before the colon. The error handler does nothing:
    // after a failure room stays empty and the wait below fails the test.
    CorvaneSDK::CreateMachineRequest(
        GameConfigs::GameCode, std::to_string(GameConfigs::GameClientVersion),
        [&](const LoobyDataResult& r) { room = r.token.substr(0, r.token.find(':')); },
        [](int32_t, const std::string&) {});
    ASSERT_TRUE(player.WaitUntil([&] { return !room.empty(); }));
    // Set before the guest confirms, so that the login meets the refusal; its cause is the key of
    // the message shown.
    match::LoginScript refuse;
    refuse.refuse = true;
    refuse.cause = "_MESSAGE_MULTI_SERVER_ERROR";
    server.SetLogin(refuse);

    OpenMenu()->OnJoinHostClicked("");
    auto* guest = player.Top<DiaLogCreateJoinHost>();
    ASSERT_NE(guest, nullptr);
    guest->inputRoomCode->SetText(room);
    Step();
    guest->OnConfirmButtonClicked("");
    ASSERT_TRUE(player.WaitUntil([&] { return player.Top<DialogConfirmation>() != nullptr; }));
    EXPECT_EQ(player.TopTitle(), "Connection");
    EXPECT_EQ(player.TopContent(), L("_MESSAGE_MULTI_SERVER_ERROR"));
    EXPECT_EQ(player.CountOpen<DiaLogCreateJoinHost>(), 1) << "the dialog stays for another try";
    EXPECT_FALSE(guest->ObLoading->activeSelf());
}

TEST_F(OnlineDialogsTest, AMenuClosedWithAQuickJoinPendingGetsNothingAfter) {
    DialogMultiplayer* menu = OpenMenu();
    menu->OnQuickJoinClicked();
    // Closes the menu in the same turn as the click, before time is advanced. The 2.0 s then give
    // a late answer the chance to open a room dialog, an error or play, and none may appear.
    menu->OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    player.Play(2.0);
    EXPECT_EQ(player.CountOpen<DialogQuickJoinRoom>(), 0);
    EXPECT_EQ(player.Top<DialogConfirmation>(), nullptr);
    EXPECT_TRUE(starts.empty());
}

}  // namespace
