// The session host over the real core and its emulation thread. Threaded: also run under
// ThreadSanitizer.
#include <filesystem>
#include <fstream>

#include "engine/input/InputSystem.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "framework/DialogConfirmation.h"
#include "msg_ingame.pb.h"
#include "msg_system.pb.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/proto/MessageCodec.h"
#include "servers/match/MatchServer.h"
#include "servers/match/SeatClient.h"
#include "tests/emulation/session/SessionFixture.h"

using namespace sessiontest;

namespace {

// Each case drives a session through its host and watches it from three sides: the host's state,
// the probe's record of calls into the core, and the core's own frame count. StartSession runs the
// core on its thread, while StartSession(false) steps it once per display frame, which makes exact
// frame counts possible. Threaded cases therefore wait for a condition, or linger a little before
// asserting that nothing more happens. Online cases need one earlier session, since that creates
// the managers and the hub, and then release frames by hand from a match server on loopback.
class HostTest : public SessionTest {
protected:
    // The open confirmation of the current scene, once one is up.
    DialogConfirmation* Confirmation() { return player.Top<DialogConfirmation>(); }
    std::string ActiveScene() { return world().activeScene()->name(); }
    int PlayerX() { return host()->GetValueAtAddress(MORVATH_RAM_PLAYER1, true, false); }

    // Messages are told apart by group and command together. In these cases 0/0 is a step, 0/1
    // ready, 0/2 START, 0/3 a pad and 1/7 an uploaded state. The comparison yields 0 or 1, which
    // is added to n.
    static size_t Count(const match::MatchServer& server, int connection, int group, int command) {
        size_t n = 0;
        for (auto& f : server.ReceivedFrom(connection))
            n += f.group == group && f.command == command;
        return n;
    }
    // Connects the hub and logs it in with the lobby's token; the server's id of it.
    int ConnectHub(match::MatchServer& server, const std::string& token) {
        // A session must have been started before this call, as the hub is created with the other
        // managers.
        auto* hub = MultiplayerManager::Instance();
        EXPECT_NE(hub, nullptr);
        hub->onLoobyResult({"127.0.0.1", server.port(), token, 0});
        EXPECT_TRUE(player.WaitUntil(
            [&] { return hub->connection().state() == NetworkStatus::CONNECTED; }));
        // The login waits for CONNECTED, and the player id, empty until the server has answered,
        // shows that the login went through.
        hub->sendLogin("DV", 1);
        EXPECT_TRUE(player.WaitUntil([&] { return !hub->playerId.empty(); }));
        // The newest connection is the hub's as long as no other client connects during the login,
        // so partners are created after this helper returns.
        return server.latestConnection();
    }
};

TEST_F(HostTest, PacingStartsAQuarterSecondAfterTheSessionStarts) {
    CorvaneManager* h = StartSession();
    ASSERT_EQ(h->State(), ConsoleState::Playing);
    EXPECT_EQ(h->WRAPPER_TARGET_FPS, 60);
    EXPECT_EQ(world().targetFrameRate(), 60);
    auto* body = dynamic_cast<CorvaneUpdateSingle*>(h->updater.get());
    ASSERT_NE(body, nullptr);
    // The check for no steps is made only while less than four fifths of the delay, 0.2 of 0.25 s,
    // has passed. On a slow machine the first step could otherwise fall between the test and the
    // assertions.
    if (SessionClockTicks() - body->startTime < CorvaneUpdateSingle::kStartDelayTicks * 4 / 5) {
        EXPECT_EQ(probe->updates.load(), 0) << "no core step in the first 0.25 s, though Playing";
        EXPECT_EQ(CoreFrame(), 0u);
    }
    ASSERT_TRUE(player.WaitUntil([&] { return probe->updates > 0; }));
    // Both times come from the session clock and the first is taken at the step itself, so the
    // delay measured does not depend on when this thread wakes up.
    const int64_t delay = probe->firstUpdateTicks - body->startTime;
    EXPECT_GE(delay, CorvaneUpdateSingle::kStartDelayTicks);
    EXPECT_LT(delay, CorvaneUpdateSingle::kStartDelayTicks + 10000000) << "and soon after";
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() > 10; }));
}

TEST_F(HostTest, PauseFreezesTheFrameAndResumeContinuesIt) {
    CorvaneManager* h = StartSession();
    h->PauseGame();  // before the first step: a pause needs Playing, so it counts here too
    EXPECT_EQ(h->State(), ConsoleState::Pausing);
    h->ResumeGame();
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() > 20; }));

    h->PauseGame();
    EXPECT_EQ(h->State(), ConsoleState::Pausing);
    EXPECT_TRUE(h->isPaused);
    const int pauses = probe->pauses;
    h->PauseGame();
    EXPECT_EQ(probe->pauses, pauses) << "a second pause does nothing";
    player.Linger(0.05);  // a step in flight at the pause finishes
    // Copying by hand makes Shown the core's last picture. Without it, a step finished after the
    // last display frame would appear later as a change during the pause.
    h->CopyFrame();
    const uint64_t frozen = Shown();
    const uint32_t frame = CoreFrame();
    // Two counters are compared: updates counts the step calls, CoreFrame the frames the game has
    // advanced. During a pause the first rises and the second stands still.
    const int stepsBefore = probe->updates;
    player.Linger(0.4);
    h->CopyFrame();
    EXPECT_EQ(Shown(), frozen);
    EXPECT_EQ(CoreFrame(), frame);
    EXPECT_GT(probe->updates, stepsBefore) << "the thread keeps stepping the paused core";

    // The resume below adds one entry and the later resume while already Playing adds another,
    // which gives contexts + 2.
    const size_t contexts = probe->soundContext.size();
    h->ResumeGame();
    EXPECT_EQ(h->State(), ConsoleState::Playing);
    EXPECT_FALSE(h->isPaused);
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() > frame + 10; }));
    // The frames may all have come after the last display frame's copy (a slow main thread).
    h->CopyFrame();
    EXPECT_NE(Shown(), frozen);

    // A resume while Playing still switches the sound context on and applies the setting.
    gm()->SaveSoundSetting(false);
    h->ResumeGame();
    EXPECT_EQ(h->State(), ConsoleState::Playing);
    ASSERT_EQ(probe->soundContext.size(), contexts + 2);
    EXPECT_TRUE(probe->soundContext.back());
    EXPECT_FALSE(probe->sound.back());
}

TEST_F(HostTest, BackgroundForegroundAndFocus) {
    CorvaneManager* h = StartSession();
    h->OnEnterBackGround();
    EXPECT_EQ(probe->backgrounds, 1);
    EXPECT_FALSE(probe->soundContext.back());
    h->OnEnterForeGround();
    EXPECT_EQ(probe->foregrounds, 1);
    EXPECT_TRUE(probe->soundContext.back());

    // A focus change is only recorded: the bridge has the local-network feature.
    const int pauses = probe->pauses;
    world().SetApplicationFocus(false);
    EXPECT_TRUE(h->isPaused);
    world().SetApplicationFocus(true);
    EXPECT_FALSE(h->isPaused);
    EXPECT_EQ(probe->pauses, pauses);
    EXPECT_EQ(h->State(), ConsoleState::Playing);
}

TEST_F(HostTest, SaveToASlotAndLoadItInANewSessionGivesTheSameNextFrames) {
    CorvaneManager* h = StartSession();
    GameSave* store = GameSave::Instance();
    ASSERT_NE(store, nullptr);
    // Forty frames with the button held bring the game to a point that a fresh start would not
    // show, so a load that silently did nothing could not pass.
    player.Hold(engine::Key::RightArrow);
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() > 40; }));
    player.Release(engine::Key::RightArrow);
    player.Linger(0.1);
    h->PauseGame();
    // The pause does not interrupt a step already running; after this wait the saved state, the
    // picture and the frame number belong together.
    player.Linger(0.05);
    std::vector<bool> answers;
    EXPECT_TRUE(store->Save(0, [&](const SaveError& e) { answers.push_back(e.ok()); }));
    // The answer is checked with no waiting in between, so the callback has to run inside Save
    // itself.
    EXPECT_EQ(answers, std::vector<bool>{true}) << "answered before Save returned";
    ASSERT_TRUE(store->IsExist(0));
    h->CopyFrame();
    const uint64_t savedPicture = Shown();
    const uint32_t savedFrame = CoreFrame();
    const std::string slot = store->GetSlotPath(0);

    // A new session that steps the core once per display frame loads the slot at its start.
    store->SetCurFilePath(slot);
    h = StartSession(false);
    EXPECT_EQ(h->WRAPPER_TARGET_FPS, 65);
    EXPECT_EQ(store->CurFilePath(), "") << "loaded once";
    // The fixture has already run some display frames, so the session is a little past the save.
    // If the save was at frame 41 and the core is now at 43, stepped is 2.
    const uint32_t stepped = CoreFrame() - savedFrame;  // by the session's first frames
    // At least one step is needed, because stepped - 1 is used as an index below and would wrap
    // around at 0.
    ASSERT_GE(stepped, 1u);
    std::vector<uint64_t> session;
    for (int i = 0; i < 40; ++i) {
        // The picture is taken before the step, so the first entry is the one already on screen
        // after the frames counted in stepped.
        session.push_back(Shown());
        Step();
    }

    // The same frames come from the core itself continuing from that file.
    world().LoadSceneNow(kMainMenuScene);
    TolvoMarquel core;
    core.Init();
    auto rom = engine::Resources::LoadBytes("ROMS/R_1EN");
    ASSERT_TRUE(rom && core.StartGame(*rom, static_cast<int>(rom->size())));
    ASSERT_TRUE(core.LoadGame(slot, 0));
    std::vector<uint64_t> reference;  // reference[k]: the picture after k + 1 frames
    for (uint32_t i = 0; i < stepped + 40; ++i) {
        core.UpdateSinglePlayer();
        core.Render();
        reference.push_back(Hash(core.GetFrameBuffer()));
    }
    core.Destroyed();
    // reference[k] is the picture after k + 1 frames, so the session's first picture is at stepped
    // - 1. With stepped = 2 the forty pictures are compared with reference[1] to reference[40].
    EXPECT_EQ(session, std::vector<uint64_t>(reference.begin() + (stepped - 1),
                                             reference.begin() + (stepped - 1 + 40)));

    // Threaded, the first picture is the one saved; the next session starts fresh.
    store->SetCurFilePath(slot);
    // No step runs in the first quarter second of a threaded session, so the loaded picture and
    // frame number can still be read unchanged.
    StartSession();
    EXPECT_EQ(Shown(), savedPicture);
    EXPECT_EQ(CoreFrame(), savedFrame);
    StartSession();
    EXPECT_LT(CoreFrame(), 5u);
}

TEST_F(HostTest, RewindReplaysTheLastFifteenSecondsAndContinuesFromThere) {
    CorvaneManager* h = StartSession(false);  // one core frame per display frame: quick
    // Twenty seconds are 1200 frames, more than the 900 the rewind replays, so the history is full
    // and the length played is the rewind's own limit.
    Step(20 * 60);
    const uint32_t before = CoreFrame();
    h->PauseGame();
    h->PlayReWindVideo();
    int played = 0;
    // The bound of 5000 keeps a rewind that never finishes from hanging the test; it would then
    // fail the length check instead.
    while (h->isPlayingRewindVideo && played < 5000) {
        Step();
        ++played;
    }
    EXPECT_NEAR(played, 15 * 60, 2) << "one history frame a display frame";
    EXPECT_EQ(h->State(), ConsoleState::Playing);
    // From 1200 frames the game goes back 900 and continues at about 300. The tolerance of 2
    // covers the frames at either end of the replay.
    EXPECT_NEAR(static_cast<double>(CoreFrame()), before - 15.0 * 60, 2);
    const uint32_t reached = CoreFrame();
    Step(10);
    // The count goes up by exactly one per display frame again, so the replay has left no frames
    // to catch up on.
    EXPECT_EQ(CoreFrame(), reached + 10);
}

TEST_F(HostTest, TheThreadIdlesWhileARewindPlays) {
    CorvaneManager* h = StartSession();
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() > 60; }));
    h->PauseGame();
    h->PlayReWindVideo();
    Step();  // the thread sees the flag from its next pass
    player.Linger(0.05);
    const int steps = probe->updates;
    // Core steps counted while the rewind still played (the thread steps again at once after
    // it, however long the rest of that frame takes).
    int during = steps;
    ASSERT_TRUE(player.WaitUntil(
        [&] {
            // The flag is looked at before the counter is read, so the last value kept was taken
            // in a pass that still saw the rewind playing.
            if (!h->isPlayingRewindVideo) return true;
            during = probe->updates;
            return false;
        },
        10));
    // One step is allowed, for a thread that had already passed its check of the flag.
    EXPECT_LE(during - steps, 1);
    EXPECT_EQ(h->State(), ConsoleState::Playing);
    // Steps made since the rewind ended are taken off the frame count to find where it left the
    // game. With 3 such steps and the core at frame 5, the rewind ended at frame 2.
    const uint32_t since = static_cast<uint32_t>(probe->updates - during);
    EXPECT_LT(CoreFrame() - since, 5u)
        << "the history of this short game reaches back to its start";
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() > 20; }));
}

TEST_F(HostTest, AfterAStateLoadOrARewindTheLivePadGoesToTheCoreAgain) {
    CorvaneManager* h = StartSession(false);
    Step(10);
    GameSave* store = GameSave::Instance();
    // A null callback is accepted; the return value alone tells that the save worked.
    ASSERT_TRUE(store->Save(1, nullptr));
    player.Hold(engine::Key::RightArrow);
    Step(30);
    PadArray right{};
    right[static_cast<int>(BUTTON::BTN_RIGHT)] = 1;
    ASSERT_FALSE(probe->inputs.empty());
    EXPECT_EQ(probe->inputs.back(), right);
    const int x = PlayerX();

    // With the record emptied, the single entry expected afterwards can only come from the load,
    // since the held button itself does not change.
    probe->inputs.clear();
    ASSERT_TRUE(h->LoadGame(store->GetSlotPath(1)));
    EXPECT_EQ(probe->inputs, std::vector<PadArray>{right}) << "handed over again after the load";
    const int loaded = PlayerX();
    // The player has walked right since the save, so a smaller x proves that the older state is
    // really in place.
    EXPECT_LT(loaded, x);
    Step(20);
    EXPECT_GT(PlayerX(), loaded) << "the held button still moves the player";

    probe->inputs.clear();
    h->PauseGame();
    h->PlayReWindVideo();
    ASSERT_TRUE(player.WaitUntil([&] { return !h->isPlayingRewindVideo; }));
    // One entry, although the wait runs many display frames: the pad is handed over once when the
    // rewind ends and not again on each frame.
    EXPECT_EQ(probe->inputs, std::vector<PadArray>{right}) << "and after the rewind";

    // Slot 7 was never written in this case. The failed load returns false and must leave the
    // running session as it was.
    EXPECT_FALSE(h->LoadGame(store->GetSlotPath(7))) << "no such file: the game goes on";
    EXPECT_EQ(h->State(), ConsoleState::Playing);
}

TEST_F(HostTest, ShutdownJoinsTheThreadBeforeTheCoreShutsDown) {
    // The scene is left in three situations: while playing, while paused, and in the middle of a
    // rewind, when the thread is idling.
    for (int round = 0; round < 3; ++round) {
        // The probe is kept over the rounds, so this flag has to be lowered or the later rounds
        // would pass on the first shutdown.
        probe->shutDown = false;
        CorvaneManager* h = StartSession();
        ASSERT_TRUE(player.WaitUntil([&] { return probe->updates > 3; }));
        if (round == 1) h->PauseGame();
        if (round == 2) {
            h->PauseGame();
            h->PlayReWindVideo();
            Step();
        }
        world().LoadSceneNow(kMainMenuScene);
        EXPECT_TRUE(probe->shutDown);
        // This flag is not reset between rounds; it covers the steps around every shutdown so far.
        EXPECT_FALSE(probe->steppedAroundShutdown) << "round " << round;
        EXPECT_EQ(host(), nullptr);
        EXPECT_EQ(gm()->ModePlay(), PlayingMode::None);
        auto* input = GameInputController::instance();
        ASSERT_NE(input, nullptr);
        // The input controller survives the scene, so it must have dropped its pointer to the
        // destroyed host.
        EXPECT_EQ(input->corvaneManager(), nullptr);
    }
}

TEST_F(HostTest, ARomThatDoesNotStartIsReportedAndLeadsBackToTheMainMenu) {
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing ROM" : "not a ROM");
        if (missing)
            GameConfigs::selectedRomName = "ROMs/R_EN";
        else
            engine::Resources::Override("ROMS/R_1EN", "not a ROM image");
        CorvaneManager* h = StartSession();
        EXPECT_EQ(h->State(), ConsoleState::Initing) << "not shown as running";
        ASSERT_TRUE(player.WaitUntil([&] { return Confirmation() != nullptr; }));
        EXPECT_EQ(Confirmation()->txtContent->text,
                  MyLocalizationManager::LoadKey("_DIALOG_CONTENT_ROM_FAILED"));
        // The comparison above would also hold if the lookup gave back the bare key for both
        // sides, so the text is checked against the key as well.
        EXPECT_NE(Confirmation()->txtContent->text, "_DIALOG_CONTENT_ROM_FAILED");
        EXPECT_EQ(Confirmation()->txtTitle->text,
                  MyLocalizationManager::LoadKey("_DIALOG_TITLE_GAME_ERROR"));
        // The wait gives a thread that had been started by mistake the time to show itself before
        // the step count is read.
        player.Linger(0.1);
        EXPECT_EQ(probe->updates, 0);
        Confirmation()->OnButtonClicked();
        ASSERT_TRUE(player.WaitUntil([&] { return ActiveScene() == kMainMenuScene; }));
        EXPECT_TRUE(probe->shutDown);
        // Both the replaced ROM and the changed selection are undone, so the second round fails
        // for its own reason and later cases start from title 1.
        engine::Resources::ClearOverrides();
        SelectTitle(1);
    }
}

TEST_F(HostTest, AStateThatDoesNotLoadLeavesAFreshGameBehindAConfirmation) {
    GameSave* store = GameSave::Instance();
    ASSERT_EQ(store, nullptr) << "no account singleton before the managers exist";
    // This first session is there to create the account objects; the slot path below cannot be
    // asked for without them.
    StartSession();
    store = GameSave::Instance();
    ASSERT_NE(store, nullptr);
    // The stream is a temporary and is closed at the end of the statement, so the whole file is on
    // disk before the session tries to load it.
    std::ofstream(store->GetSlotPath(2), std::ios::binary) << "not a state file";
    store->SetCurFilePath(store->GetSlotPath(2));
    CorvaneManager* h = StartSession();
    // A failed load uses the path up as well; otherwise the following session would run into the
    // same file again.
    EXPECT_EQ(store->CurFilePath(), "");
    EXPECT_EQ(h->State(), ConsoleState::Playing);
    ASSERT_TRUE(player.WaitUntil([&] { return Confirmation() != nullptr; }));
    EXPECT_EQ(Confirmation()->txtContent->text,
              MyLocalizationManager::LoadKey("_DIALOG_CONTENT_STATE_FAILED"));
    EXPECT_EQ(h->State(), ConsoleState::Pausing) << "held still behind the message";
    // The session starts as Playing, is paused when the message comes up, and continues when the
    // message is confirmed.
    Confirmation()->OnButtonClicked();
    EXPECT_EQ(h->State(), ConsoleState::Playing);
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() > 5; }));
    EXPECT_LT(CoreFrame(), 60u) << "a fresh game";
    EXPECT_EQ(ActiveScene(), kHostScene);
}

TEST_F(HostTest, AFailingThreadEndsTheSessionCleanly) {
    // The probe is armed before the session starts, so the thread fails on its first step, after
    // the host has reported itself as running.
    probe->throwInUpdate = true;
    CorvaneManager* h = StartSession();
    // The exception is raised on the emulation thread, and the main thread learns of it through
    // the host's state. The message and the way back to the menu then follow on display frames.
    ASSERT_TRUE(player.WaitUntil([&] { return h->State() == ConsoleState::Shutdowning; }));
    ASSERT_TRUE(player.WaitUntil([&] { return Confirmation() != nullptr; }));
    EXPECT_EQ(Confirmation()->txtContent->text,
              MyLocalizationManager::LoadKey("_DIALOG_CONTENT_GAME_STOPPED"));
    const uint64_t shown = Shown();
    Step(5);
    EXPECT_EQ(Shown(), shown) << "no more frame copies";
    Confirmation()->OnButtonClicked();
    ASSERT_TRUE(player.WaitUntil([&] { return ActiveScene() == kMainMenuScene; }));
    EXPECT_FALSE(probe->steppedAroundShutdown);
}

TEST_F(HostTest, PadChangesGoToTheCoreOrOnlineToTheMatchServer) {
    CorvaneManager* h = StartSession();
    player.Hold(engine::Key::LeftArrow);
    Step(2);
    PadArray left{};
    left[static_cast<int>(BUTTON::BTN_LEFT)] = 1;
    ASSERT_FALSE(probe->inputs.empty());
    EXPECT_EQ(probe->inputs.back(), left);

    match::MatchServer server({.stepSeconds = 0});
    const int id = ConnectHub(server, "R1:a");
    const size_t handed = probe->inputs.size();
    // The mode is switched under a running session and the callback is called directly, so the
    // same held pad is routed by the mode alone.
    gm()->SetModePlay(PlayingMode::Multiplayer_Online);
    h->CBInputHasChange();
    EXPECT_EQ(probe->inputs.size(), handed);
    ASSERT_TRUE(server.WaitUntil([&] { return Count(server, id, 0, 3) == 1; }));
    for (auto& f : server.ReceivedFrom(id))
        if (f.group == 0 && f.command == 3) {
            // The message carries the pad as raw bytes, one per button in the order of the pad
            // array, which is why it can be compared with the array as a string.
            auto input = MessageCodec::Decode<proto::msg_ingame::MessageInput>(*f.payload);
            EXPECT_EQ(input->input(), std::string(left.begin(), left.end()));
        }

    gm()->SetModePlay(PlayingMode::Multiplayer_Local);
    h->CBInputHasChange();
    EXPECT_EQ(probe->inputs.size(), handed + 1);
}

TEST_F(HostTest, OnlineSessionsRunTheServersFramesAndHandTheStateOverToAReturningPartner) {
    StartSession();  // the managers, and the hub
    world().LoadSceneNow(kMainMenuScene);
    // With no step time the server releases frames when the test calls Step, so the number of
    // frames allowed is known exactly.
    match::MatchServer server({.stepSeconds = 0});
    const int id = ConnectHub(server, "R1:a");
    match::SeatClient partner(server.port());
    const auto joined = partner.Login("R1:b");
    ASSERT_TRUE(joined);
    gm()->SetModePlay(PlayingMode::Multiplayer_Online);
    // The mode is already online when the scene loads; this selects the multiplayer body and sends
    // the ready message as the session wakes.
    world().LoadSceneNow(kHostScene);
    Step(2);
    CorvaneManager* h = host();
    ASSERT_NE(dynamic_cast<CorvaneUpdateMultiPlayer*>(h->updater.get()), nullptr);
    ASSERT_TRUE(server.WaitUntil([&] { return Count(server, id, 0, 1) == 1; }))
        << "ready as the session wakes";
    partner.SendReady();
    ASSERT_TRUE(partner.WaitFor(0, 2)) << "START";
    for (int k = 0; k < 30; ++k) server.Step();
    // Frame 0 comes with the start, one more with each step.
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() >= 31; }));
    player.Linger(0.1);
    EXPECT_EQ(CoreFrame(), 31u) << "no frame beyond the released ones";

    // Paused while the partner leaves: the state goes up once, and no frame runs.
    h->PauseGame();
    EXPECT_EQ(probe->pauses, 0) << "online, the core itself is never paused";
    partner.Close();
    ASSERT_TRUE(player.WaitUntil([&] { return Count(server, id, 1, 7) == 1; }));
    player.Linger(0.1);
    EXPECT_EQ(Count(server, id, 1, 7), 1u) << "one upload per leave";
    // The lambda runs at once and gives the first upload found, or an empty message, which fails
    // the checks below instead of crashing.
    auto upload = [&] {
        for (auto& f : server.ReceivedFrom(id))
            if (f.group == 1 && f.command == 7)
                return *MessageCodec::Decode<proto::msg_system::UploadGameState>(*f.payload);
        return proto::msg_system::UploadGameState();
    }();
    EXPECT_EQ(upload.frame(), 31);
    EXPECT_FALSE(upload.state().empty());
    EXPECT_EQ(CoreFrame(), 31u);

    // The partner comes back with its reconnect token: START 31 with that state, and the
    // session goes on at frame 32.
    proto::msg_system::LoginResponse first;
    // The partner's login answer is kept from its first visit, because the token for coming back
    // to the seat is inside it.
    ASSERT_TRUE(first.ParseFromString(*joined));
    match::SeatClient again(server.port());
    ASSERT_TRUE(again.Login(first.reconnecttoken()));
    // The server must count the seat as filled again before ready is sent, and the hub learns this
    // from the machine status.
    ASSERT_TRUE(player.WaitUntil([&] {
        return MultiplayerManager::Instance()->cloudState().status ==
               proto::msg_system::STATE_READY;
    }));
    MultiplayerManager::Instance()->sendReady();  // what the play scene's handler does
    again.SendReady();
    ASSERT_TRUE(again.WaitFor(0, 2));
    h->ResumeGame();
    // The steps are held back until the log shows that the uploaded state has been taken over.
    // Released earlier, they could be counted before the core stands at frame 31.
    ASSERT_TRUE(player.WaitUntil(
        [&] { return probe->Lockstep().size() >= 2 && probe->Lockstep().back() == "p1:0"; }));
    for (int k = 0; k < 10; ++k) server.Step();
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() >= 41; }));
    player.Linger(0.1);
    EXPECT_EQ(CoreFrame(), 41u) << "32 to 41 from the uploaded state at 31";

    // A START above 0 without a state also goes on at the next frame.
    proto::msg_ingame::MessageFrameStart bare;
    bare.set_frame(500);
    server.SendMessage(id, 0, 2, bare);
    player.Linger(0.1);
    EXPECT_EQ(CoreFrame(), 41u) << "frame 500 was the start's own; 501 waits for a step";
    // A step with no payload is enough to release a frame.
    server.SendFrame(id, 0, 0);
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() == 42; }));

    // A state that does not decode to a whole machine state is refused: the game goes on.
    proto::msg_ingame::MessageFrameStart junk;
    junk.set_frame(700);
    junk.set_state(std::string(64, '\x11'));
    // The length is noted before the START goes out, so the entry at this index is the first one
    // that START causes.
    const size_t calls = probe->Lockstep().size();
    server.SendMessage(id, 0, 2, junk);
    ASSERT_TRUE(player.WaitUntil([&] { return probe->Lockstep().size() >= calls + 2; }));
    EXPECT_EQ(probe->Lockstep()[calls], "state");
    player.Linger(0.05);
    EXPECT_EQ(CoreFrame(), 42u);
    server.SendFrame(id, 0, 0);
    // The match's number and the core's count are separate: the match goes from 700 to 701, while
    // the core, which kept its old state, goes from 42 to 43.
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() == 43; })) << "at 701";
    world().LoadSceneNow(kMainMenuScene);
    EXPECT_TRUE(probe->shutDown);
}

TEST_F(HostTest, AStartAndAStepReadInOneTurnRunTheStepOnTheStartsState) {
    StartSession();
    world().LoadSceneNow(kMainMenuScene);
    match::MatchServer server({.stepSeconds = 0});
    const int id = ConnectHub(server, "R1:a");
    gm()->SetModePlay(PlayingMode::Multiplayer_Online);
    world().LoadSceneNow(kHostScene);
    Step(2);
    server.SendFrame(id, 0, 2);  // START 0: frame 0
    server.SendFrame(id, 0, 0);  // frame 1: the thread's next frame is 2
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() >= 2; }));
    player.Linger(0.05);
    // The state is taken when frames 0 and 1 have run, so it fits a START numbered 1, whose next
    // step is frame 2.
    const auto state = host()->emulator->GetGameState(true);
    ASSERT_TRUE(state);
    // START 1 with a state and the step of frame 2 with a pad, in one write: one turn reads
    // both. The thread is at 2 already, yet the pad must reach the loaded state, not the old
    // one.
    proto::msg_ingame::MessageFrameStart start;
    start.set_frame(1);
    start.set_state(std::string(state->begin(), state->end()));
    std::string a, b;
    MessageCodec::Encode(start, a);
    proto::msg_ingame::FrameInfo step;
    // Ones in all pad bytes make this step stand out in the log from the zeros of the frames
    // before it.
    step.set_input1(std::string(13, '\x01'));
    MessageCodec::Encode(step, b);
    // Both messages are joined into one write, so the step is already waiting when the START is
    // read.
    server.SendRaw(id, match::WriteFrame(0, 2, a) + match::WriteFrame(0, 0, b));
    ASSERT_TRUE(player.WaitUntil([&] { return probe->Lockstep().size() >= 3; }));
    player.Linger(0.1);
    // The order is the proof: had the step been given to the old state, p1:1 would stand before
    // the state entry, or the load would have wiped it out unseen.
    EXPECT_EQ(probe->Lockstep(), (std::vector<std::string>{"state", "p1:0", "p1:1"}));
}

TEST_F(HostTest, OnlineBothCoresKeepSixButtonsAndTheLayoutMasksWhatIsSent) {
    StartSession();
    world().LoadSceneNow(kMainMenuScene);
    match::MatchServer server({.stepSeconds = 0});
    const int id = ConnectHub(server, "R1:a");
    gm()->SetModePlay(PlayingMode::Multiplayer_Online);
    // The record is emptied before the online session starts, so the single true expected below
    // comes from that start, and the layout call adds nothing.
    probe->sixButtons.clear();
    world().LoadSceneNow(kHostScene);
    Step(2);
    CorvaneManager* h = host();
    h->SetButtonLayout(3);
    EXPECT_EQ(probe->sixButtons, std::vector<bool>{true}) << "a player's layout, not the core's";
    engine::InputSystem::PressKey(engine::Key::E, player.Keyboard());  // L1: the X button
    Step(2);
    // The player's own keys still hold the press; the button is taken out on the way to the
    // server, not at the keyboard.
    ASSERT_EQ(GameInputController::instance()->PlayerKeys()[0][static_cast<int>(BUTTON::BTN_X)], 1);
    ASSERT_TRUE(server.WaitUntil([&] { return Count(server, id, 0, 3) >= 1; }));
    for (auto& f : server.ReceivedFrom(id))
        if (f.group == 0 && f.command == 3) {
            auto input = MessageCodec::Decode<proto::msg_ingame::MessageInput>(*f.payload);
            EXPECT_EQ(input->input()[static_cast<int>(BUTTON::BTN_X)], 0) << "masked as sent";
        }
}

TEST_F(HostTest, OnlineFocusLossDoesNotStopTheReleasedFrames) {
    StartSession();
    world().LoadSceneNow(kMainMenuScene);
    match::MatchServer server({.stepSeconds = 0});
    const int id = ConnectHub(server, "R1:a");
    gm()->SetModePlay(PlayingMode::Multiplayer_Online);
    world().LoadSceneNow(kHostScene);
    Step(2);
    world().SetApplicationFocus(false);
    server.SendFrame(id, 0, 2);
    // START brings frame 0 and the five steps bring one frame each, six in all, although the
    // window has no focus the whole time.
    for (int k = 0; k < 5; ++k) server.SendFrame(id, 0, 0);
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() >= 6; }))
        << "a frame the server released runs, as on the other machine";
    EXPECT_EQ(probe->pauses, 0);
    world().SetApplicationFocus(true);
}

TEST_F(HostTest, OnlineCatchUpStartsAtFourBufferedFramesAndEndsWhenNoneAreLeft) {
    CorvaneManager* h = StartSession();
    // This body is separate from the one running the session, so its catch-up state is changed by
    // the calls below alone.
    CorvaneUpdateMultiPlayer body(*h, *MultiplayerManager::Instance(), *h->emulator);
    struct Case {
        int buffered, budget;
    };
    // 4 x 16,667 / 180 = 370 us off each frame; kept while the backlog shrinks.
    for (auto c : {Case{3, 16667}, Case{4, 16297}, Case{2, 16297}, Case{3, 16297}, Case{0, 16667},
                   Case{1, 16667}, Case{10, 16667 - 925}, Case{162, 16667 - 15000},
                   Case{400, 16667 - 15000}, Case{5, 1667}, Case{0, 16667}})
        EXPECT_EQ(body.calculateSleepTimeMicro(c.buffered), c.budget) << c.buffered;
}

TEST_F(HostTest, PatchesPeeksLayoutAndHighScore) {
    CorvaneManager* h = StartSession();
    h->SetButtonLayout(6);
    h->SetButtonLayout(3);
    h->SetButtonLayout(4);
    EXPECT_EQ(probe->sixButtons, (std::vector<bool>{true, false, false}));

    // The hexadecimal digits are read as decimal ones, so 0x1234 becomes 1234. A digit above 9, as
    // in 0x12A4, makes the whole result 0.
    EXPECT_EQ(CorvaneManager::convertHexValue(0x1234), 1234);
    EXPECT_EQ(CorvaneManager::convertHexValue(0x90), 90);
    EXPECT_EQ(CorvaneManager::convertHexValue(0x12A4), 0);
    EXPECT_EQ(CorvaneManager::convertHexValue(0), 0);

    // The original bytes are kept to fill the revert list, which is the source from which the
    // patch is undone.
    const uint8_t a = h->emulator->GetRomAt(0x1A0), b = h->emulator->GetRomAt(0x1A1);
    h->ApplyQuickCheat("1A0", "BEEF", "test");
    // The last byte of the value goes to the lower address: BEEF puts EF at 1A0 and BE at 1A1.
    EXPECT_EQ(h->emulator->GetRomAt(0x1A0), 0xEF);
    EXPECT_EQ(h->emulator->GetRomAt(0x1A1), 0xBE);
    h->ApplyQuickCheat("1A0", "BE", "too short");
    h->ApplyQuickCheat("zz", "0102", "not hex");
    EXPECT_EQ(h->emulator->GetRomAt(0x1A0), 0xEF);
    h->revertList = {{0x1A0, a}, {0x1A1, b}};
    // The revert is delayed: after 29 seconds the patch is still in place, and after 30.5 both
    // bytes are back and the list is empty.
    h->RevertROMValue("test", 0x1A0, 0);
    Advance(29);
    EXPECT_EQ(h->emulator->GetRomAt(0x1A0), 0xEF);
    Advance(1.5);
    EXPECT_EQ(h->emulator->GetRomAt(0x1A0), a);
    EXPECT_EQ(h->emulator->GetRomAt(0x1A1), b);
    EXPECT_TRUE(h->revertList.empty());

    h->SetValueAtAddress(MORVATH_RAM_HISCORE, 0x00012340, false);
    GameConfigs::hiScoreAddress = {MORVATH_RAM_HISCORE};
    GameConfigs::isShort = false;
    GameConfigs::isDecimal = true;
    // The score is stored as decimal digits in hexadecimal form, so with isDecimal set 0x00012340
    // reads as 12340.
    EXPECT_EQ(h->GetLocalMarquelHighScore(), 12340);
    GameConfigs::hiScoreAddress = {MORVATH_RAM_HISCORE, MORVATH_RAM_SCORE1};
    EXPECT_EQ(h->GetLocalMarquelHighScore(), 0) << "only one address is read";
}

}  // namespace
