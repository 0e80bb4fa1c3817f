// The two-player waiting dialog's looks from its data texts, its countdown, the back key, the
// retry lock and the invite, opened from its template over the main menu.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputSystem.h"
#include "framework/MyLocalizationManager.h"
#include "multiplayer/DialogWaitingMult.h"
#include "platform/sdk/ShareSheet.h"
#include "scenes/PlaySceneTemplates.h"
#include "tests/emulation/flows/FlowsFixture.h"

using namespace flowstest;

namespace {

// Opens the waiting dialog from JSON data in a chosen play mode and checks what it shows and which
// callback it calls. OpenWaiting wires the callbacks to two lists, quits and retries, with a
// prefix that tells the two quit paths apart, so a test can compare the path, the text passed and
// the number of calls at once. Time moves only through Play and Step, which lets the countdown and
// the retry lock be checked just before and just after their limits.
class WaitingDialogTest : public FlowsTest {
protected:
    DialogWaitingMult* OpenWaiting(const std::string& data, PlayingMode mode) {
        // The mode is set before the dialog opens, because its look depends on it: the same
        // Interrupt data gives one disconnect text locally and another online.
        gm()->SetModePlay(mode);
        auto* d = dynamic_cast<DialogWaitingMult*>(
            Open(scenes::PlaySceneTemplates::WaitingDialog(), data));
        if (d) {
            // The entry joins the path and the dialog's own text: "quit:" alone is the first
            // callback with an empty text, and "server:serverquit" is the second one with
            // "serverquit".
            d->OnQuitClickCB = [this](const std::string& t) { quits.push_back("quit:" + t); };
            d->OnQuitServerClickCB = [this](const std::string& t) {
                quits.push_back("server:" + t);
            };
            d->OnRetryClickCB = [this](const std::string& t) { retries.push_back(t); };
        }
        Step();
        return d;
    }
    static std::string Message(DialogWaitingMult* d) { return d->titleText->text; }
    static bool Shown(engine::Button* b) { return b->gameObject()->activeSelf(); }
    // Ends the dialog and plays 0.6 s, so that it is out of the way before the next one is opened.
    void Close(DialogWaitingMult* d) {
        d->FinishWaiting();
        player.Play(0.6);
    }

    std::vector<std::string> quits, retries;
};

std::string W(const char* json) {
    return json;
}

TEST_F(WaitingDialogTest, EachDataTextSetsItsLook) {
    struct Case {
        const char* name;
        std::string data;
        PlayingMode mode;
        DIALOGWAITINSTATE state;
        int64_t timeLeft;             // -1: no countdown
        std::string code;             // RoomCode after the load
        std::vector<std::string> in;  // texts the message holds
        bool retry, invite;
    };
    const std::string wait2 = L("_DIALOG_WAITING_MULTI_CONTENT_WAITING_2");
    // Encoding turns the decimal 36 into "10" in base 36, whether the JSON holds it as text or as
    // a number. A timeout of 0 or -5 counts from 60, while "true" in small letters starts no
    // countdown even with a timeout of 9. Retry belongs to the Interrupt look, and invite to an
    // online Waiting look.
    const Case cases[] = {
        {"a code in base 36 counting from 60",
         W(R"({"state":"Waiting","room-code":"36","encode":"True","enabletimeout":"True","timeout":0})"),
         PlayingMode::Multiplayer_Local,
         DIALOGWAITINSTATE::WAITING,
         60,
         "10",
         {wait2, "(-60s)", ">10<"},
         false,
         false},
        {"a number read as text, TRUE accepted",
         W(R"({"state":"Waiting","room-code":36,"encode":"TRUE","enabletimeout":"False"})"),
         PlayingMode::Multiplayer_Online,
         DIALOGWAITINSTATE::WAITING,
         -1,
         "10",
         {">10<"},
         false,
         true},
        {"true in lower case leaves the countdown off",
         W(R"({"state":"Waiting","room-code":"R1","encode":"true","enabletimeout":"true","timeout":9})"),
         PlayingMode::Multiplayer_Online,
         DIALOGWAITINSTATE::WAITING,
         -1,
         "R1",
         {">R1<"},
         false,
         true},
        {"a pause of at most 0 s counts 60",
         W(R"({"state":"Pause","enabletimeout":"True","timeout":-5})"),
         PlayingMode::Multiplayer_Local,
         DIALOGWAITINSTATE::PAUSE,
         60,
         "",
         {wait2, "(-60s)", L("_DIALOG_WAITING_MULTI_CONTENT_WAITING_1")},
         false,
         false},
        {"a local disconnect",
         W(R"({"state":"Interrupt"})"),
         PlayingMode::Multiplayer_Local,
         DIALOGWAITINSTATE::INTERRUPT,
         -1,
         "",
         {L("_DIALOG_WAITING_MULTI_CONTENT_DISCONNECT")},
         true,
         false},
        {"an online disconnect",
         W(R"({"state":"Interrupt"})"),
         PlayingMode::Multiplayer_Online,
         DIALOGWAITINSTATE::INTERRUPT,
         -1,
         "",
         {L("_DIALOG_WAITING_MULTI_ONLINE_CONTENT_DISCONNECT")},
         true,
         false},
        {"another ROM",
         W(R"({"state":"WrongRom"})"),
         PlayingMode::Multiplayer_Local,
         DIALOGWAITINSTATE::WRONGROM,
         -1,
         "",
         {L("_DIALOG_WAITING_MULTI_CONTENT_WRONGROM")},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* d = OpenWaiting(c.data, c.mode);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->CurrentStateDialog(), c.state);
        EXPECT_EQ(d->timeLeft(), c.timeLeft);
        EXPECT_EQ(d->roomCode(), c.code);
        for (const std::string& part : c.in)
            EXPECT_NE(Message(d).find(part), std::string::npos) << part << " in " << Message(d);
        // "(-" opens the countdown text, so its absence shows that no seconds are displayed at
        // all.
        if (c.timeLeft < 0) {
            EXPECT_EQ(Message(d).find("(-"), std::string::npos) << "no countdown";
        }
        EXPECT_EQ(Shown(d->btnRetry.get()), c.retry);
        EXPECT_EQ(Shown(d->btnInvite.get()), c.invite);
        // The loading icon belongs to the Pause look alone.
        EXPECT_EQ(d->IconLoading->activeSelf(), c.state == DIALOGWAITINSTATE::PAUSE);
        Close(d);
    }
}

TEST_F(WaitingDialogTest, UnreadableOrStatelessDataChangesLittle) {
    auto* d = OpenWaiting(DialogWaitingMult::WaitingData("R7", false, false, 0),
                          PlayingMode::Multiplayer_Online);
    const std::string before = Message(d);
    // Text that cannot be parsed must leave the look as it was, with the message and the invite
    // button intact.
    d->OnLoaded("not json");
    EXPECT_EQ(Message(d), before);
    EXPECT_TRUE(Shown(d->btnInvite.get()));
    // An object without a state does take effect in part: the state and the code R7 stay, but the
    // invite button goes and the callbacks are dropped, so the click on btnDone below records
    // nothing.
    d->OnLoaded(R"({"room-code":"R8"})");
    EXPECT_EQ(d->CurrentStateDialog(), DIALOGWAITINSTATE::WAITING);
    EXPECT_EQ(d->roomCode(), "R7") << "read only in the Waiting look";
    EXPECT_FALSE(Shown(d->btnInvite.get()));
    d->btnDone->Click();
    EXPECT_TRUE(quits.empty()) << "the handlers are cleared";
}

TEST_F(WaitingDialogTest, TheCountdownNeverShowsZero) {
    auto* d = OpenWaiting(DialogWaitingMult::WaitingData("R1", false, true, 2),
                          PlayingMode::Multiplayer_Online);
    EXPECT_NE(Message(d).find("(-2s)"), std::string::npos);
    player.Play(1.0);
    EXPECT_NE(Message(d).find("(-1s)"), std::string::npos);
    // This brings the total to 1.95 s, still short of the 2 s limit; the next 0.1 s crosses it.
    // The quit comes at that point, and the message never reads (-0s).
    player.Play(0.95);
    EXPECT_TRUE(quits.empty());
    player.Play(0.1);
    EXPECT_EQ(quits, (std::vector<std::string>{"quit:"})) << "the quit callback first";
    EXPECT_EQ(Message(d).find("(-0s)"), std::string::npos);
    player.Play(0.6);

    quits.clear();
    auto* e = OpenWaiting(DialogWaitingMult::PauseData(true, 1), PlayingMode::Multiplayer_Online);
    // OpenWaiting has set both callbacks. With the first one removed, the end of the countdown has
    // to fall back to the server quit, again with an empty text.
    e->OnQuitClickCB = nullptr;
    player.Play(1.1);
    EXPECT_EQ(quits, (std::vector<std::string>{"server:"})) << "else the server quit";
}

TEST_F(WaitingDialogTest, SwitchingACountingLookToInterruptStopsTheCountdown) {
    auto* d = OpenWaiting(DialogWaitingMult::WaitingData("R1", false, true, 2),
                          PlayingMode::Multiplayer_Local);
    // The countdown had 2 s to run, so playing 3 s would reach its quit if the change of state had
    // left it going. The message is compared whole, which also rules out a leftover room code or
    // seconds.
    d->SetCurrentStateDialog(DIALOGWAITINSTATE::INTERRUPT);
    player.Play(3);
    EXPECT_TRUE(quits.empty());
    EXPECT_EQ(Message(d), "\n" + L("_DIALOG_WAITING_MULTI_CONTENT_DISCONNECT") + "\n");
}

TEST_F(WaitingDialogTest, TheBackKeyTakesThePathOfTheLookOnce) {
    // Waiting and Interrupt leave through the server quit, Pause and WrongRom through the plain
    // quit. All four run without a countdown, so an entry in quits can come only from the key.
    const std::pair<std::string, std::string> cases[] = {
        {DialogWaitingMult::WaitingData("R1", false, false, 0), "server:serverquit"},
        {DialogWaitingMult::InterruptData(), "server:serverquit"},
        {DialogWaitingMult::PauseData(false, 0), "quit:quit"},
        {DialogWaitingMult::WrongRomData(), "quit:quit"},
    };
    auto* kb = engine::InputSystem::AddKeyboard();
    for (const auto& [data, expected] : cases) {
        SCOPED_TRACE(data);
        quits.clear();
        OpenWaiting(data, PlayingMode::Multiplayer_Local);
        player.Play(0.3);
        engine::InputSystem::PressKey(engine::Key::Escape, kb);
        Step();
        engine::InputSystem::ReleaseKey(engine::Key::Escape, kb);
        player.Play(0.6);
        // Comparing the whole list proves that one press gives one call, although the key stays
        // down for a Step and the dialog closes meanwhile.
        EXPECT_EQ(quits, (std::vector<std::string>{expected}));
        EXPECT_EQ(player.Top<DialogWaitingMult>(), nullptr);
    }
}

TEST_F(WaitingDialogTest, RetryIsLockedForTwoSeconds) {
    auto* d = OpenWaiting(DialogWaitingMult::InterruptData(), PlayingMode::Multiplayer_Online);
    ASSERT_TRUE(d->btnRetry->Click());
    // The lock holds at both levels: the button refuses the second click, and the direct call to
    // OnRetryClick below does nothing either, so retries keeps one entry.
    EXPECT_FALSE(d->btnRetry->Click());
    d->OnRetryClick();
    EXPECT_EQ(retries, (std::vector<std::string>{"retry"}));
    EXPECT_TRUE(d->imgRetryLoading->gameObject()->activeSelf());
    // 2.1 s is just past the lock; the loading picture must be gone and the button must work
    // again.
    player.Play(2.1);
    EXPECT_FALSE(d->imgRetryLoading->gameObject()->activeSelf());
    ASSERT_TRUE(d->btnRetry->Click());
    EXPECT_EQ(retries.size(), 2u);
}

TEST_F(WaitingDialogTest, InviteSharesTheRoomOnlyOnline) {
    // Clears the static share list, so that the single entry checked at the end comes from this
    // test.
    ShareSheet::ResetForTesting();
    // The second argument asks for encoding, so the decimal host number 2130706433 is held as
    // z8kflt.
    auto* local = OpenWaiting(DialogWaitingMult::WaitingData("2130706433", true, false, 0),
                              PlayingMode::Multiplayer_Local);
    EXPECT_EQ(local->roomCode(), "z8kflt");
    EXPECT_FALSE(Shown(local->btnInvite.get()));
    Close(local);
    // The angle brackets are there to test the escaping: in the shared link '<' has to become %3C
    // and '>' %3E, so R<1> is sent as R%3C1%3E.
    auto* online = OpenWaiting(DialogWaitingMult::WaitingData("R<1>", false, false, 0),
                               PlayingMode::Multiplayer_Online);
    ASSERT_TRUE(online->btnInvite->Click());
    ASSERT_EQ(ShareSheet::Shared().size(), 1u);
    EXPECT_NE(ShareSheet::Shared()[0].find("room=R%3C1%3E"), std::string::npos)
        << ShareSheet::Shared()[0];
}

}  // namespace
