// The two-player menu and the create-and-join dialog on the local network, over a recording
// core: the main menu's lock, hosting on the first address that serves, the four looks, the
// confirm rule, the host's poll into play, the guest's outcomes and the teardown rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "framework/DialogConfirmation.h"
#include "framework/UnicodeText.h"
#include "frontend/DiaLogCreateJoinHost.h"
#include "frontend/DialogMultiHowTo.h"
#include "frontend/DialogMultiplayer.h"
#include "frontend/DialogMutiplayerTypeSelection.h"
#include "multiplayer/Base36.h"
#include "platform/sdk/ShareSheet.h"
#include "scenes/MultiplayerTemplates.h"
#include "tests/emulation/flows/FlowsFixture.h"
#include "tests/frontend/dialogs/RecordingCore.h"

using namespace flowstest;
using frontendtest::RecordingCore;

namespace {

// Runs the local-network dialogs against one RecordingCore per test, which answers as the test
// sets it and lists the calls it gets. The open helpers put that core into the templates, and the
// menu's create-and-join template carries the same one, so calls made through either dialog land
// in one list. A test sets the answers, drives the dialog through its click handlers, advances
// time with Play, then reads the call list, the top dialog and the recorded starts. Because the
// core is shared and not copied, an answer changed in mid-test reaches a dialog that is already
// open.
class LocalDialogsTest : public GameStartsTest {
protected:
    void SetUp() override {
        GameStartsTest::SetUp();
        engine::Network::SetHostAddresses(std::vector<std::string>{"127.0.0.1"});
        core->servers = {{"127.0.0.1", 0x7F000001u}};
    }
    engine::Prefab CreateJoinTemplate() {
        return frontendtest::WithCore<DiaLogCreateJoinHost>(
            scenes::MultiplayerTemplates::CreateJoin(), core);
    }
    DialogMultiplayer* OpenMenu(const std::string& data = "LOCAL") {
        engine::Prefab prefab = scenes::MultiplayerTemplates::Menu();
        auto build = prefab.build;
        auto inner = CreateJoinTemplate();
        // The template's own build runs first, since the DialogMultiplayer whose fields are set
        // here exists only after it. The lambda holds copies of build, the inner template and the
        // shared pointer, so it stays usable once this method's locals are gone.
        prefab.build = [build, inner, c = core](engine::GameObject& root) {
            build(root);
            auto* d = root.GetComponent<DialogMultiplayer>();
            d->core = c;
            d->dialogCreateJoinTemplate = inner;
        };
        auto* menu = dynamic_cast<DialogMultiplayer*>(Open(prefab, data));
        Step();
        return menu;
    }
    DiaLogCreateJoinHost* OpenCreateJoin(const std::string& data) {
        auto* d = dynamic_cast<DiaLogCreateJoinHost*>(Open(CreateJoinTemplate(), data));
        Step();
        return d;
    }
    void SetLock(bool on) { menu()->SetLockAllButtons(on); }
    // Step gives the dialog a turn to react to the new text before the test reads the confirm
    // button or clicks it.
    void Type(DiaLogCreateJoinHost* d, const std::string& code) {
        d->inputRoomCode->SetText(code);
        Step();
    }
    // Reuses the current keyboard so that a second call in one test adds no other device. The key
    // is held for one Step and released for the next, which makes each call a separate press.
    void PressBack() {
        auto* kb = engine::Keyboard::current();
        if (!kb) kb = engine::InputSystem::AddKeyboard();
        engine::InputSystem::PressKey(engine::Key::Escape, kb);
        Step();
        engine::InputSystem::ReleaseKey(engine::Key::Escape, kb);
        Step();
    }

    std::shared_ptr<RecordingCore> core = std::make_shared<RecordingCore>();
};

TEST_F(LocalDialogsTest, CreateAndJoinRespectTheLockAndClearIt) {
    DialogMultiplayer* dialog = OpenMenu();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->multiplayerType, DialogMultiplayerType::LOCAL);
    EXPECT_FALSE(dialog->QuickButton->activeSelf()) << "no quick join on the local network";
    EXPECT_EQ(
        player.Find(dialog, "Buttons/Create/BtnCreate/Label")->GetComponent<engine::Text>()->text,
        L("_MULTI_BUTTON_HOST_LOCAL"));

    SetLock(true);
    dialog->OnCreateHostClicked();
    dialog->OnJoinHostClicked("");
    player.Play(0.6);
    EXPECT_TRUE(core->calls.empty());
    EXPECT_EQ(player.Top<DialogMultiplayer>(), dialog) << "locked: nothing opened";
    EXPECT_TRUE(menu()->lockAllButtons()) << "a press that did nothing clears nothing";

    for (bool create : {true, false}) {
        SCOPED_TRACE(create ? "create" : "join");
        SetLock(false);
        create ? dialog->OnCreateHostClicked() : dialog->OnJoinHostClicked("");
        ASSERT_NE(player.Top<DiaLogCreateJoinHost>(), nullptr);
        // The lock goes up again after the dialog has opened, so the check below proves that the
        // opening itself clears it within 0.6 s, whoever set it.
        SetLock(true);  // set by something else meanwhile
        player.Play(0.6);
        EXPECT_FALSE(menu()->lockAllButtons());
        player.Top<DiaLogCreateJoinHost>()->OnCloseClicked(std::string());
        player.Play(0.6);
    }
}

TEST_F(LocalDialogsTest, HostingStopsAtTheFirstAddressThatServesAndFailsWithoutOne) {
    engine::Network::SetHostAddresses(
        std::vector<std::string>{"10.0.0.7", "192.168.1.20", "127.0.0.1"});
    core->servers = {{"192.168.1.20", 0xC0A80114u}, {"127.0.0.1", 0x7F000001u}};
    OpenMenu()->OnCreateHostClicked();
    EXPECT_EQ(core->calls, (std::vector<std::string>{"server 10.0.0.7", "server 192.168.1.20"}));
    auto* host = player.Top<DiaLogCreateJoinHost>();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->shownCode(), Base36::EncodeBase36(0xC0A80114u));
    host->OnConfirmButtonClicked("");  // OK ends hosting
    player.Play(0.6);

    // With no entry left, each address gets 0. The old calls are dropped first, so that the count
    // of 3 stands for this round alone: one attempt for each address, then the failure message.
    core->servers.clear();
    core->calls.clear();
    player.Top<DialogMultiplayer>()->OnCreateHostClicked();
    EXPECT_EQ(core->calls.size(), 3u);
    EXPECT_EQ(player.Top<DiaLogCreateJoinHost>(), nullptr) << "no dialog with the code 0";
    EXPECT_EQ(player.TopContent(), L("_DIALOG_CREATEJOIN_CONTENT_INIT_FAIL"));
}

TEST_F(LocalDialogsTest, TheFourLooks) {
    struct Case {
        std::string data;
        bool hostPanel, closeShown;
        std::string label, code;
    };
    // The data is a kind, followed for hosts by a colon and a value. A local host's value is its
    // decimal number, shown in base 36, so 2130706433 becomes z8kflt; an online host's room code
    // is shown unchanged. Only the local host lacks the close button, and only the online host's
    // confirm is labelled as an invite.
    const Case cases[] = {
        {"LocalJoin", false, true, "_DIALOG_BUTTON_OK", ""},
        {"OnlineJoin", false, true, "_DIALOG_BUTTON_OK", ""},
        {"LocalHost:2130706433", true, false, "_DIALOG_BUTTON_OK", "z8kflt"},
        {"OnlineHost:ROOM42", true, true, "_DIALOG_BUTTON_INVITE", "ROOM42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        auto* d = OpenCreateJoin(c.data);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ObCreateHost->activeSelf(), c.hostPanel);
        EXPECT_EQ(d->ObJoinHost->activeSelf(), !c.hostPanel);
        EXPECT_EQ(d->ObbtnClose->activeSelf(), c.closeShown);
        EXPECT_EQ(d->txtConfirm->text, L(c.label));
        if (c.hostPanel) {
            EXPECT_EQ(d->shownCode(), c.code);
        }
        EXPECT_FALSE(d->ObLoading->activeSelf());
        d->OnCloseClicked(std::string());
        player.Play(0.6);
    }
    // The share sheet's list is static and outlives a test, so it is emptied before the count of 1
    // is checked.
    ShareSheet::ResetForTesting();
    auto* online = OpenCreateJoin("OnlineHost:ROOM42");
    online->OnConfirmButtonClicked("");
    ASSERT_EQ(ShareSheet::Shared().size(), 1u) << "an online host's confirm invites";
    EXPECT_NE(ShareSheet::Shared()[0].find("room=ROOM42"), std::string::npos);
}

TEST_F(LocalDialogsTest, ConfirmNeedsFourCharactersLocallyAndOneOnline) {
    auto* local = OpenCreateJoin("LocalJoin");
    Type(local, "z8k");
    EXPECT_FALSE(local->btnConfirm->interactable());
    // The dialog's mtr material marks the disabled button, and a null material restores the normal
    // look, so the picture and interactable have to change together.
    EXPECT_EQ(local->btnConfirmImg->material, local->mtr);
    Type(local, "z8kf");
    EXPECT_TRUE(local->btnConfirm->interactable());
    EXPECT_EQ(local->btnConfirmImg->material, nullptr);
    local->OnCloseClicked(std::string());
    player.Play(0.6);

    auto* online = OpenCreateJoin("OnlineJoin");
    EXPECT_FALSE(online->btnConfirm->interactable());
    Type(online, "7");
    EXPECT_TRUE(online->btnConfirm->interactable());
}

TEST_F(LocalDialogsTest, AHostStartsPlayWhenTheGuestIsInAndKeepsItsServer) {
    auto* host = OpenCreateJoin("LocalHost:2130706433");
    player.Play(0.2);
    EXPECT_TRUE(starts.empty());
    // The open dialog sees this on a later poll. IsClientConnected adds nothing to calls, so the
    // number of polls does not disturb the counts below.
    core->guestIn = true;
    ASSERT_TRUE(WaitForStart());
    EXPECT_EQ(starts[0].mode, PlayingMode::Multiplayer_Local);
    EXPECT_EQ(core->Count("multiplayer"), 1);
    EXPECT_EQ(core->Count("destroyed"), 0) << "play keeps the server";
    EXPECT_EQ(host->hostType, DialogHostType::NONE);
}

TEST_F(LocalDialogsTest, TheGuestsOutcomes) {
    struct Case {
        std::string code;
        bool clientMade, connected;
        std::string message;  // empty: play starts
        std::vector<std::string> calls;
    };
    // The order matters: the client is made before the multiplayer setup, and the forced update is
    // on only around the wait and the connection check. 2130706433 is what z8kflt decodes to.
    const std::vector<std::string> waited = {"client 2130706433", "multiplayer", "forced on",
                                             "connected?", "forced off"};
    std::vector<std::string> teardown = waited;
    teardown.push_back("destroyed");
    // The first three codes fail before any core call: "_" is no base 36 digit, eight z's are 36^8
    // - 1 and exceed 32 bits, and 0000 decodes to host 0. A client that cannot be made stops after
    // its one call, while one that does not connect is also destroyed. Capitals decode like small
    // letters. The success must stay last, because it starts play and ends the loop, and the other
    // cases expect starts to be empty.
    const Case cases[] = {
        {"z8k_lt", true, true, "_DIALOG_CREATEJOIN_CONTENT_WRONG_CODE", {}},
        {"zzzzzzzz", true, true, "_DIALOG_CREATEJOIN_CONTENT_WRONG_CODE", {}},
        {"0000", true, true, "_DIALOG_CREATEJOIN_CONTENT_INIT_FAIL", {}},
        {"z8kflt", false, true, "_DIALOG_CREATEJOIN_CONTENT_INIT_FAIL", {"client 2130706433"}},
        {"Z8KFLT", true, false, "_DIALOG_CREATEJOIN_CONTENT_WRONG_CODE", teardown},
        {"z8kflt", true, true, "", waited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        core->calls.clear();
        core->clientMade = c.clientMade;
        core->connectedToServer = c.connected;
        auto* guest = OpenCreateJoin("LocalJoin");
        Type(guest, c.code);
        guest->OnConfirmButtonClicked("");
        player.Play(0.3);
        // Only a code that led to a client reaches the wait; the other failures are decided at
        // once. The 0.3 s here and the 0.4 s below fall on either side of the 0.5 s check.
        if (!c.calls.empty() && c.clientMade) {
            EXPECT_TRUE(starts.empty()) << "the check waits 0.5 s";
            EXPECT_TRUE(guest->ObLoading->activeSelf());
        }
        player.Play(0.4);
        EXPECT_EQ(core->calls, c.calls);
        if (c.message.empty()) {
            ASSERT_TRUE(WaitForStart());
            EXPECT_EQ(starts[0].mode, PlayingMode::Multiplayer_Local);
            break;
        }
        EXPECT_EQ(player.TopContent(), L(c.message));
        EXPECT_FALSE(guest->ObLoading->activeSelf());
        player.Top<DialogConfirmation>()->OnButtonClicked();
        player.Play(0.6);
        EXPECT_EQ(player.Top<DiaLogCreateJoinHost>(), guest) << "stays open for another code";
        guest->OnCloseClicked(std::string());
        player.Play(0.6);
    }
}

TEST_F(LocalDialogsTest, AGuestClosedWhileItWaitsGetsNothingAfter) {
    // The connection would succeed, so a check that outlived the dialog would show up as a start.
    // The close comes at 0.2 s, and the further 1.0 s runs well past the 0.5 s mark.
    core->connectedToServer = true;
    auto* guest = OpenCreateJoin("LocalJoin");
    Type(guest, "z8kflt");
    guest->OnConfirmButtonClicked("");
    player.Play(0.2);
    guest->OnCloseClicked(std::string());
    player.Play(1.0);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(player.Top<DiaLogCreateJoinHost>(), nullptr);
    EXPECT_EQ(player.Top<DialogConfirmation>(), nullptr);
    EXPECT_EQ(core->Count("destroyed"), 1) << "its close ended the client";
}

TEST_F(LocalDialogsTest, TheBackKeyEndsHostingButNotJoining) {
    OpenCreateJoin("LocalJoin");
    PressBack();
    player.Play(0.6);
    EXPECT_EQ(player.Top<DiaLogCreateJoinHost>(), nullptr);
    EXPECT_EQ(core->Count("destroyed"), 0);

    // The count runs on from the first half, where closing the join dialog had no connection to
    // end, so the 1 below belongs to the host alone.
    OpenCreateJoin("LocalHost:2130706433");
    PressBack();
    player.Play(0.6);
    EXPECT_EQ(player.Top<DiaLogCreateJoinHost>(), nullptr);
    EXPECT_EQ(core->Count("destroyed"), 1);
}

TEST_F(LocalDialogsTest, TheTypeSelectionOpensTheMenuOfItsModeAndClearsTheLock) {
    auto* types = dynamic_cast<DialogMutiplayerTypeSelection*>(
        Open(scenes::MultiplayerTemplates::TypeSelection(), ""));
    ASSERT_NE(types, nullptr);
    SetLock(true);
    types->OnOnlineMultiplayerClicked();
    EXPECT_EQ(player.Top<DialogMultiplayer>(), nullptr) << "locked";
    SetLock(false);
    // The same selection dialog serves both passes, so each menu is closed before the next one is
    // opened. The lock raised in each pass has to be gone 0.6 s later.
    for (bool online : {true, false}) {
        online ? types->OnOnlineMultiplayerClicked() : types->OnLocalMultiplayerClicked();
        auto* opened = player.Top<DialogMultiplayer>();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->multiplayerType,
                  online ? DialogMultiplayerType::ONLINE : DialogMultiplayerType::LOCAL);
        SetLock(true);
        player.Play(0.6);
        EXPECT_FALSE(menu()->lockAllButtons());
        opened->OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
        player.Play(0.6);
    }
}

TEST_F(LocalDialogsTest, TheHowToShowsTheTextsItIsGivenElseTheTemplates) {
    const std::string title = L("_DIALOG_WAITING_MULTI_TITLE_HOWTO");
    const std::string content = L("_DIALOG_WAITING_MULTI_CONTAIN_HOWTO");
    struct Case {
        std::string data, title, content;
    };
    // Each text falls back by itself: data that is empty or not JSON keeps both template texts,
    // and an object with content alone keeps the template's title. Given values are localization
    // keys, so the dialog must show their translations.
    const Case cases[] = {
        {"", title, content},
        {"not json", title, content},
        {R"({"content":"_DIALOG_WAITING_MULTI_ONLINE_CONTAIN_HOWTO"})", title,
         L("_DIALOG_WAITING_MULTI_ONLINE_CONTAIN_HOWTO")},
        {R"({"title":"_MULTI_BUTTON_ONLINE","content":"_ROOM_ID"})", L("_MULTI_BUTTON_ONLINE"),
         L("_ROOM_ID")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        auto* d =
            dynamic_cast<DialogMultiHowTo*>(Open(scenes::MultiplayerTemplates::HowTo(), c.data));
        ASSERT_NE(d, nullptr);
        // Both titles are put in upper case first, so a difference in letter case does not count;
        // the content has to match exactly.
        EXPECT_EQ(UnicodeText::ToUpper(d->titleText->text), UnicodeText::ToUpper(c.title));
        EXPECT_EQ(d->contentText->text, c.content);
        d->OnCloseClicked(std::string());
        player.Play(0.6);
    }
}

}  // namespace
