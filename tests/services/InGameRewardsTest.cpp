// The in-game rewards in the real "Game" scene over the real core, whose emulation thread runs
// throughout: what each title behaviour offers by the game's RAM, the questions and their
// texts, the rewarded video (with the no-internet retry), the grant written through the
// session host, the character chooser, both watchers, and the rewards dialog's rows and
// navigation. Screenshots of the dialogs, the rewarded video and the banner over the pause
// menu go to build/screenshots.
#include "emulation/play/DialogPause.h"
#include "engine/core/MainThread.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/io/Files.h"
#include "framework/DialogConfirmation.h"
#include "framework/MyLocalizationManager.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/sdk/Collector.h"
#include "platform/sdk/SdkThread.h"
#include "scenes/RewardsTemplates.h"
#include "services/AdsManager.h"
#include "services/DialogChooseCharacter.h"
#include "services/DialogRewards.h"
#include "services/InGameAdsFeature.h"
#include "services/KTR2Behaviour.h"
#include "services/KTRBehaviour.h"
#include "tests/emulation/session/GameFixture.h"

namespace {

namespace sdk = platform::sdk;
using sessiontest::GameSceneTest;

// Expected texts go through the same lookup as the dialogs, so the tests check which key is shown
// and not the wording of one language.
std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

// A behaviour with a button configuration of the test's choosing.
class ConfiguredBehaviour : public InGameAdsBehaviour {
public:
    explicit ConfiguredBehaviour(std::string config) : config_(std::move(config)) {}
    // Puts the given string where the dialog finds its rows, so a test can supply configurations
    // that the title behaviours don't have.
    void LoadConfigs() override { ConfigsButtons = config_; }
    // The positions received, in order. They show which position a row reports when clicked.
    std::vector<int> pressed;
    void OnButtonInGameAdsClick(int pos) override { pressed.push_back(pos); }

private:
    std::string config_;
};

// Three things run side by side: the emulation, the ad service's own thread and the frame loop.
// The helpers bring them together, so that a test can act, run a number of frames and then read a
// settled result.
class InGameRewardsTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // Work left on the service thread has to finish before the reset, or it could change the
        // state again afterwards.
        sdk::SdkThread::WaitIdle();
        sdk::AdsSdk::ResetForTesting();
        sdk::Collector::Reset();
        // The rewards templates are registered before a test starts the scene, as the chooser and
        // the rewards dialog are opened from them.
        scenes::RewardsTemplates::Register();
        // Starts online, so that the offline path is taken only where a test switches the network
        // off itself.
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    void TearDown() override {
        // The order matters. The service thread is idle before the world goes, and it is waited
        // for again in case destroying the world gave it more to do. The static state is reset
        // only then.
        sdk::SdkThread::WaitIdle();
        world_.reset();
        sdk::SdkThread::WaitIdle();
        sdk::AdsSdk::ResetForTesting();
        sdk::Collector::Reset();
        // Drops callbacks still waiting for the main thread, which could otherwise run later
        // against objects already destroyed.
        engine::MainThread::Clear();
        GameSceneTest::TearDown();
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Waiting before each step means that what the service thread has finished is there
            // for that frame, so the results don't depend on thread timing.
            sdk::SdkThread::WaitIdle();
            Step();
        }
    }
    // Sixty frames make a second. The added 0.5 rounds to the nearest frame: 2.9 s is meant to be
    // 174 frames, and a product just below that would otherwise be cut to 173.
    void RunFor(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    // The play scene with the ad stack started and its placements loaded, and the rewards
    // feature holding `behaviour`.
    void Play(std::shared_ptr<InGameAdsBehaviour> behaviour) {
        // The scene comes first, because the session host, the ads manager and the feature are all
        // looked up afterwards. A failed ASSERT leaves only this helper.
        StartGame();
        ASSERT_NE(host(), nullptr);
        ads = AdsManager::instance();
        ASSERT_NE(ads, nullptr);
        ads->Init();
        // Loading takes some frames. The limit of 30 makes a video that never loads fail below
        // instead of hanging the test.
        for (int i = 0; i < 30 && !sdk::AdsSdk::loaded("rewardedVideo"); ++i) Frames();
        ASSERT_TRUE(sdk::AdsSdk::loaded("rewardedVideo"));
        feature = engine::FindObjectOfType<InGameAdsFeature>();
        ASSERT_NE(feature, nullptr) << "the play scene carries the feature";
        // Sets the feature up again with the test's own behaviour, so the test keeps a pointer to
        // it and can read its addresses.
        feature->Init(host(), std::move(behaviour));
    }
    // With a value this writes the game's RAM, without one it reads it back. Both go through the
    // session host, since the emulation runs meanwhile.
    void Word(uint32_t address, int value) { host()->SetValueAtAddress(address, value, true); }
    int Word(uint32_t address) { return host()->GetValueAtAddress(address, true, false); }

    // The question or confirmation on top, if any.
    template <class D>
    D* Top() {
        // Null both when no dialog is open and when the top one is of another type, so a null
        // check also proves the kind of dialog.
        return dynamic_cast<D*>(TopDialog());
    }
    void CloseTop() {
        if (auto* d = TopDialog()) scene()->CloseDialog(d, "");
        Frames(40);  // gone after its closing animation
    }
    // Watches the rewarded video to its end (or closes it after `seconds`).
    void Watch(double seconds = sdk::AdsSdk::kRewardedSeconds + 0.2) {
        // Accepting the question doesn't show the video at once; two frames pass before it is
        // expected on the screen.
        Frames(2);
        ASSERT_TRUE(sdk::AdsSdk::showing());
        ASSERT_EQ(sdk::AdsSdk::showing()->kind, sdk::AdsSdk::Kind::Rewarded);
        RunFor(seconds);
        // A rewarded video can be closed before its end too. The default runs 0.2 s past the full
        // length, which earns the reward; a shorter time earns none.
        ASSERT_TRUE(sdk::AdsSdk::PressClose());
        Frames(3);
    }
    std::string Shot(const std::string& name) {
        const std::filesystem::path dir = VH_SCREENSHOT_DIR;
        engine::Files::CreateDirectory(dir);
        return (dir / name).string();
    }
    void Screenshot(const std::string& name) {
        engine::SoftwareRenderer renderer;
        // Renders the current state without stepping a frame, so taking a picture changes nothing
        // for the checks that follow.
        renderer.Render();
        std::string error;
        ASSERT_TRUE(renderer.WritePNG(Shot(name), &error)) << error;
    }

    // Both pointers are borrowed from the running scene and stay valid only until world_ is reset
    // in TearDown.
    AdsManager* ads = nullptr;
    InGameAdsFeature* feature = nullptr;
};

// Position 0 offers continues and position 1 special attacks. Outside the action an error comes
// first. Stage 7 rules out the special attack but not the continue, and each count may be raised
// up to 5: 4 is still offered, 5 is refused.
TEST_F(InGameRewardsTest, WhatAPressOffersFollowsTheGamesStateStageAndCount) {
    auto ktr = std::make_shared<KTRBehaviour>();
    Play(ktr);
    struct Case {
        const char* name;
        int state, stage, continues, specials, pos;
        // Chooses the branch below: set, an error dialog with this text is expected; null, a
        // question with askData and askKey.
        const char* errorKey;  // else a question
        const char* askData;
        const char* askKey;
    };
    const Case cases[] = {
        {"outside the action", 10, 3, 0, 0, 0, "_MORE_LIVES_ACTION_PHASE_REQUIRED", "", ""},
        {"special attack in stage 7", 22, 7, 0, 2, 1, "_DIALOG_REWARDS_DISABLE_SA", "", ""},
        {"special attacks at 5", 22, 3, 0, 5, 1, "_DIALOG_REWARDS_REACHEDLIMIT", "", ""},
        {"a special attack", 22, 3, 0, 4, 1, nullptr, "Special Attack",
         "_DIALOG_REWARDS_MSA_CONTENT"},
        {"continues at 5", 22, 3, 5, 0, 0, "_DIALOG_REWARDS_REACHEDLIMIT", "", ""},
        {"a continue", 22, 7, 2, 0, 0, nullptr, "Continues", "_DIALOG_REWARDS_MC_CONTENT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes all four values, so nothing from the one before decides the outcome.
        Word(ktr->addressState, c.state);
        Word(ktr->addressRound, c.stage);
        Word(KTRBehaviour::kAddressContinues, c.continues);
        // Special attacks are held in a single byte, unlike the three values above, so they need
        // the byte access.
        host()->SetByteAtAddress(KTRBehaviour::kAddressSpecialAttacks, c.specials);
        vh::test::LogCapture log;
        feature->OnButtonClick(c.pos);
        EXPECT_TRUE(log.Contains("OnButtonClick" + std::to_string(c.pos)));
        if (c.errorKey) {
            auto* error = Top<DialogConfirmation>();
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->txtTitle->text, L("_DIALOG_REWARDS_ERROR"));
            EXPECT_EQ(error->txtContent->text, L(c.errorKey));
        } else {
            auto* ask = Top<Dialog2Buttons>();
            ASSERT_NE(ask, nullptr);
            // The name of the reward travels with the question, which lets the tests tell which
            // reward it is about.
            EXPECT_EQ(ask->dataString, c.askData);
            EXPECT_EQ(ask->txtTitle->text, L("_DIALOG_IN_GAME_ADS_TITLE"));
            EXPECT_EQ(ask->txtContent->text, L(c.askKey));
            EXPECT_EQ(ask->txtButtonNamePositive->text, L("_DIALOG_BUTTON_YES"));
            EXPECT_TRUE(ask->CanBeClosedByPhysicalBackBtn());
        }
        EXPECT_FALSE(sdk::AdsSdk::showing()) << "no video before the player says yes";
        CloseTop();
        EXPECT_EQ(OpenCount(), 0u);
    }
    vh::test::LogCapture log;
    // State 22 is one in which rewards are offered, so the position alone is the reason that
    // nothing opens.
    Word(ktr->addressState, 22);
    feature->OnButtonClick(4);
    EXPECT_TRUE(log.Contains("WrongPos"));
    EXPECT_EQ(OpenCount(), 0u);
}

// A watched video grants what was read at the offer plus one, whatever the RAM holds by then;
// offline the question leads to the no-internet dialog, whose retry watches once online.
TEST_F(InGameRewardsTest, AWatchedVideoGrantsTheValueReadAtTheOfferPlusOne) {
    auto ktr = std::make_shared<KTRBehaviour>();
    Play(ktr);
    Word(ktr->addressState, 22);
    Word(KTRBehaviour::kAddressContinues, 2);
    feature->OnButtonClick(0);
    // The offer was made at 2, so the grant must be 3. Adding one to the value at the end of the
    // video would give 5.
    Word(KTRBehaviour::kAddressContinues, 4);  // the game moves on meanwhile

    // The network goes only after the question is open, so it is the answer that runs into the
    // missing connection and not the press.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    ASSERT_NE(Top<Dialog2Buttons>(), nullptr);
    Top<Dialog2Buttons>()->OnButtonYesClicked();
    Frames(2);
    auto* offline = Top<Dialog2Buttons>();
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->txtTitle->text, L("_DIALOG_TITLE_NO_INTERNET"));
    // The reward's name is carried over to the no-internet dialog, so its retry still knows what
    // to grant.
    EXPECT_EQ(offline->dataString, "Continues");
    offline->OnButtonYesClicked();  // try again, still offline
    // Time for the answered dialog to close and for the next no-internet dialog to be the one on
    // top.
    Frames(40);
    ASSERT_NE(Top<Dialog2Buttons>(), nullptr);
    EXPECT_EQ(Top<Dialog2Buttons>()->txtTitle->text, L("_DIALOG_TITLE_NO_INTERNET"));
    EXPECT_FALSE(sdk::AdsSdk::showing());
    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    Top<Dialog2Buttons>()->OnButtonYesClicked();
    Frames(2);
    Screenshot("rewarded_video.png");
    // Checked just before the grant, so the true found afterwards comes from the watched video.
    EXPECT_FALSE(GameSave::Instance()->CheatEnabled);
    Watch();
    EXPECT_EQ(Word(KTRBehaviour::kAddressContinues), 3);
    EXPECT_TRUE(GameSave::Instance()->CheatEnabled);
    auto* done = Top<DialogConfirmation>();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->txtTitle->text, L("_DIALOG_REWARDS_SUCCESS"));
    // The message states the new value, 3, not the number of continues added.
    EXPECT_EQ(done->txtContent->text, StringFormat(L("_DIALOG_REWARDS_MC_DONE"), 3));
    CloseTop();

    // A special attack, as a byte; skipped, it grants nothing.
    GameSave::Instance()->CheatEnabled = false;
    host()->SetByteAtAddress(KTRBehaviour::kAddressSpecialAttacks, 1);
    // A stage other than 7, where the special attack would be refused.
    Word(ktr->addressRound, 2);
    feature->OnButtonClick(1);
    Top<Dialog2Buttons>()->OnButtonYesClicked();
    // Closed after 3 s, before the end of the video. The byte stays at 1, the cheat flag stays off
    // and no dialog reports a success.
    Watch(3);
    EXPECT_EQ(host()->GetByteAtAddress(KTRBehaviour::kAddressSpecialAttacks), 1);
    EXPECT_FALSE(GameSave::Instance()->CheatEnabled);
    EXPECT_EQ(OpenCount(), 0u);
    // The skipped video is used up, so the next one has to be loaded before the offer is accepted
    // again.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 30 && !sdk::AdsSdk::loaded("rewardedVideo"); ++i) Frames();
        return sdk::AdsSdk::loaded("rewardedVideo");
    }());
    feature->OnButtonClick(1);
    Top<Dialog2Buttons>()->OnButtonYesClicked();
    Watch();
    EXPECT_EQ(host()->GetByteAtAddress(KTRBehaviour::kAddressSpecialAttacks), 2);
    ASSERT_NE(Top<DialogConfirmation>(), nullptr);
    EXPECT_EQ(Top<DialogConfirmation>()->txtContent->text,
              StringFormat(L("_DIALOG_REWARDS_MSA_DONE"), 2));
}

// Covers both rewards of the second game: a life, which works like the continues, and a change of
// character, where the chooser comes before the question and the new value comes from the card and
// not from a count.
TEST_F(InGameRewardsTest, TheChooserSwitchesTheCharacterAfterTheVideo) {
    auto ktr2 = std::make_shared<KTR2Behaviour>();
    Play(ktr2);
    Word(ktr2->addressState, KTR2Behaviour::kActionPhase);
    Word(ktr2->addressChar, 4);
    Word(KTR2Behaviour::kAddressLives, 3);

    // One more life, for the other title's second game.
    feature->OnButtonClick(0);
    ASSERT_NE(Top<Dialog2Buttons>(), nullptr);
    EXPECT_EQ(Top<Dialog2Buttons>()->txtContent->text, L("_DIALOG_IN_GAME_ADS_CONTENT"));
    Top<Dialog2Buttons>()->OnButtonYesClicked();
    Watch();
    EXPECT_EQ(Word(KTR2Behaviour::kAddressLives), 4);
    EXPECT_EQ(Top<DialogConfirmation>()->txtContent->text,
              StringFormat(L("_DIALOG_IN_GAME_ADS_REWARDED"), 4));
    CloseTop();
    // The life above has set the flag. It is cleared so that the last line of the test can show
    // that a switch leaves it alone.
    GameSave::Instance()->CheatEnabled = false;

    feature->OnButtonClick(1);
    Frames(20);
    auto* chooser = Top<DialogChooseCharacter>();
    ASSERT_NE(chooser, nullptr) << "the template at \"UI/DialogChooseCharacter\"";
    // The behaviour keeps hold of the chooser it opened, and it must be the very dialog now on
    // top.
    EXPECT_EQ(ktr2->dialogChooseChar.get(), chooser);
    ASSERT_EQ(chooser->Chars.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(chooser->Chars[i]->gameObject()->activeSelf(), i != 2)
            << "character value 4 opens with \"2\": its card stays as the template has it";
    Screenshot("character_chooser.png");
    // The card at index 3 leads to the value 6 in RAM once the video has been watched, as the card
    // at index 2 belongs to the value 4.
    ASSERT_TRUE(chooser->Chars[3]->Click());
    Frames(2);
    auto* ask = Top<Dialog2Buttons>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->dataString, "Change Character");
    EXPECT_EQ(ask->txtContent->text,
              StringFormat(L("_KTR2_CHEAT_SWITCH_CHARACTER_CONFIRM"), "Orlo"));
    // A click on the card only asks; the RAM must be unchanged until the reward is earned.
    EXPECT_EQ(Word(ktr2->addressChar), 4) << "nothing before the video";
    ask->OnButtonYesClicked();
    Watch();
    EXPECT_EQ(Word(ktr2->addressChar), 6);
    auto* done = Top<DialogConfirmation>();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->txtContent->text, StringFormat(L("_KTR2_CHEAT_SWITCH_CHARACTER_DONE"), "Orlo"));
    EXPECT_FALSE(done->header->activeSelf()) << "without a header";
    EXPECT_FALSE(GameSave::Instance()->CheatEnabled) << "a switch is no cheat";
}

// The end-level watchers resume the game once per level end; the launch watchers set the easy
// level.
TEST_F(InGameRewardsTest, TheWatchersActOncePerLevelEndAndOnceAtLaunch) {
    auto ktr = std::make_shared<KTRBehaviour>();
    Play(ktr);
    // The watcher's effect is seen through the console: the test pauses it, and only a watcher
    // that acts sets it playing again.
    auto resumed = [&] { return host()->State() == ConsoleState::Playing; };
    // State 26 is what this title's watcher takes for the end of a level.
    Word(ktr->addressState, 26);
    host()->PauseGame();
    feature->StartEventShowInterstitialAdsOnEndLevel();
    RunFor(2.9);
    EXPECT_FALSE(resumed()) << "the first check comes after 3 s";
    RunFor(0.2);
    EXPECT_TRUE(resumed());
    EXPECT_TRUE(feature->IsAlreadyShowInterstitialAdsOnEndLevel());
    // Paused again while the state is still 26, so a watcher that acted at each check would resume
    // within these 2 s.
    host()->PauseGame();
    RunFor(2);
    EXPECT_FALSE(resumed()) << "the same level end, seen again";
    // Leaving 26 is what arms the watcher again: the flag clears at a later check, and the next 26
    // counts as a new level end.
    Word(ktr->addressState, 22);
    RunFor(1);
    EXPECT_FALSE(feature->IsAlreadyShowInterstitialAdsOnEndLevel());
    Word(ktr->addressState, 26);
    RunFor(1);
    EXPECT_TRUE(resumed()) << "the next level end";
    feature->StopEventShowInterstitialAdsOnEndLevel();

    // 9 is a value the watcher doesn't write, so it shows whether anything was written. In state
    // 22 it must still be there after 5 s.
    Word(KTRBehaviour::kAddressEasyLevel, 9);
    Word(ktr->addressState, 22);
    feature->StartEventSetEasyLevelOnLaunchGame();
    RunFor(5);
    EXPECT_EQ(Word(KTRBehaviour::kAddressEasyLevel), 9);
    // State 18 is the one the launch watcher waits for. The easy level of this title is 0, written
    // within about a second of the change.
    Word(ktr->addressState, 18);
    RunFor(1.1);
    EXPECT_EQ(Word(KTRBehaviour::kAddressEasyLevel), 0);
    EXPECT_TRUE(feature->IsRoutineRunning(feature->launchRoutine)) << "one more second";
    // After its write the routine runs for one more second and then ends by itself; nothing here
    // stops it.
    RunFor(1.1);
    EXPECT_FALSE(feature->IsRoutineRunning(feature->launchRoutine));

    // The second game: a change of the stage counter is a level end.
    auto ktr2 = std::make_shared<KTR2Behaviour>();
    // The same feature is given another behaviour, and both watchers are started again below so
    // that they follow the new title.
    feature->Init(host(), ktr2);
    // This value is what the watcher compares with. Without a change from 1 no level has ended,
    // however long it runs.
    Word(KTR2Behaviour::kAddressRound, 1);
    // The starting value differs from the 2 this title writes, so the write can be seen.
    Word(KTR2Behaviour::kAddressEasyLevel, 0);
    host()->PauseGame();
    feature->StartEventShowInterstitialAdsOnEndLevel();
    feature->StartEventSetEasyLevelOnLaunchGame();
    // Past the first 3 s and one more check, which is long enough for a false level end to show.
    RunFor(4.1);
    EXPECT_FALSE(resumed()) << "the counter has not moved";
    EXPECT_EQ(Word(KTR2Behaviour::kAddressEasyLevel), 2) << "3 s after the launch";
    Word(KTR2Behaviour::kAddressRound, 2);
    RunFor(1);
    EXPECT_TRUE(resumed());
    host()->PauseGame();
    // Once the change to 2 has been handled it becomes the value to compare with, so three more
    // seconds bring no second resume.
    RunFor(3);
    EXPECT_FALSE(resumed()) << "one call for one change";
    EXPECT_FALSE(feature->IsRoutineRunning(feature->launchRoutine));
}

// The rows come from the title's configuration. Left and right move among the rows and wrap at the
// ends, while up and down lead out to the close and information buttons, which lead back in.
TEST_F(InGameRewardsTest, TheRewardsDialogListsTheButtonsAndWrapsItsNavigation) {
    auto ktr = std::make_shared<KTRBehaviour>();
    Play(ktr);
    Word(ktr->addressState, 22);
    ASSERT_TRUE(ClickPause());
    auto* pause = dynamic_cast<DialogPause*>(scene()->dialogPause.get());
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(pause->_btnReward->gameObject()->activeSelf()) << "the title hides its button";
    // The handler is called directly because a hidden button can't be clicked; it has to open the
    // dialog with the scene's feature all the same.
    pause->OnRewardButtonClicked("");  // as its hidden button would
    Frames(20);
    auto* dialog = Top<DialogRewards>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->inGameAdsFeature.get(), feature);
    ASSERT_EQ(dialog->rows().size(), 2u);
    // Listed in the order of the button positions, so index 0 is the continues row and index 1 the
    // special attacks row.
    const char* keys[] = {"_DIALOG_REWARDS_MC", "_DIALOG_REWARDS_MSA"};
    const char* sprites[] = {"Reward_MC", "Reward_MSA"};
    std::vector<engine::Button*> rows;
    for (int i = 0; i < 2; ++i) {
        auto* row = dialog->rows()[i].get();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetComponentInChildren<engine::Text>()->text, L(keys[i]));
        auto* button = row->GetComponentInChildren<engine::Button>();
        auto* image = button->gameObject()->Find("Image")->GetComponent<engine::Image>();
        // Fails when the configured path leads to no picture, before the name of the sprite is
        // read from it.
        ASSERT_TRUE(image->sprite) << "packaged";
        EXPECT_EQ(image->sprite->name, sprites[i]);
        rows.push_back(button);
    }
    engine::Button* close = dialog->closeButton.get();
    engine::Button* info = dialog->infoButton.get();
    // With two rows the neighbour on either side is the other one: 1 - i gives row 1 for row 0 and
    // row 0 for row 1.
    for (int i = 0; i < 2; ++i) {
        const auto& nav = rows[i]->navigation;
        EXPECT_EQ(nav.mode, engine::Navigation::Mode::Explicit);
        EXPECT_EQ(nav.selectOnUp.get(), close);
        EXPECT_EQ(nav.selectOnDown.get(), info);
        EXPECT_EQ(nav.selectOnLeft.get(), rows[1 - i]) << "wraps";
        EXPECT_EQ(nav.selectOnRight.get(), rows[1 - i]);
    }
    // Entering the rows from either button follows the ring: left leads to the last row, right to
    // the first. Down from the close button and up from the information button lead to the last as
    // well.
    EXPECT_EQ(close->navigation.selectOnDown.get(), rows[1]);
    EXPECT_EQ(close->navigation.selectOnLeft.get(), rows[1]);
    EXPECT_EQ(close->navigation.selectOnRight.get(), rows[0]);
    EXPECT_EQ(info->navigation.selectOnUp.get(), rows[1]);
    EXPECT_EQ(info->navigation.selectOnLeft.get(), rows[1]);
    EXPECT_EQ(info->navigation.selectOnRight.get(), rows[0]);
    Screenshot("rewards_dialog.png");

    // A row offers its reward; the information button explains them.
    Word(KTRBehaviour::kAddressContinues, 1);
    ASSERT_TRUE(rows[0]->Click());
    ASSERT_NE(Top<Dialog2Buttons>(), nullptr);
    EXPECT_EQ(Top<Dialog2Buttons>()->dataString, "Continues");
    CloseTop();
    ASSERT_TRUE(info->Click());
    ASSERT_NE(Top<DialogConfirmation>(), nullptr);
    EXPECT_EQ(Top<DialogConfirmation>()->txtContent->text, L("_DIALOG_REWARDS_NOTES_CONTENT"));
}

// Three rows navigate in a ring; a configuration that is not an object, or a member without a
// comma, makes no row and a log line; a plain feature offers nothing.
TEST_F(InGameRewardsTest, BadButtonConfigurationsGiveNoRowAndALogLine) {
    struct Case {
        const char* name;
        const char* config;
        size_t rows;
        // Null means that no log line is looked for in this case.
        const char* log;
    };
    const Case cases[] = {
        {"three",
         R"({"0":"_DIALOG_REWARDS_MC,UI/Reward_MC","1":"_AP_MORE_LIFE,UI/Reward_MC",)"
         R"("2":"_DIALOG_REWARDS_MSA,UI/Reward_MSA"})",
         3, nullptr},
        {"not an object", R"(["_DIALOG_REWARDS_MC,UI/Reward_MC"])", 0, "not a JSON object"},
        {"not JSON", "{0: a,b", 0, "not a JSON object"},
        {"a member without a comma",
         R"({"0":"_DIALOG_REWARDS_MC UI/Reward_MC","1":"_DIALOG_REWARDS_MSA,UI/Reward_MSA"})", 1,
         "reward button 0"},
        {"plain", "", 0, nullptr},
    };
    // The scene is started without Play(), because no reward is accepted here and so no video has
    // to be loaded.
    StartGame();
    feature = engine::FindObjectOfType<InGameAdsFeature>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<ConfiguredBehaviour> behaviour;
        if (*c.config) {
            behaviour = std::make_shared<ConfiguredBehaviour>(c.config);
            // The behaviour has to be in place before the dialog opens, since its rows are made
            // from the configuration found then.
            feature->Init(host(), behaviour);
        } else {
            feature->Init(host());  // the plain behaviour: nothing
        }
        // Capturing starts after Init, so the expected line must come from opening the dialog.
        vh::test::LogCapture log;
        auto* opener = gm()->DIALOG_OPENER();
        auto* dialog = dynamic_cast<DialogRewards*>(
            opener->OpenDialog(scenes::RewardsTemplates::RewardsDialog(), ""));
        ASSERT_NE(dialog, nullptr);
        Frames(2);
        EXPECT_EQ(dialog->rows().size(), c.rows);
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log));
        }
        if (c.rows == 3) {
            std::vector<engine::Button*> b;
            for (auto& r : dialog->rows()) b.push_back(r->GetComponentInChildren<engine::Button>());
            // Three rows tell the two directions apart, which two can't: left from the first goes
            // to the last, right from the last to the first, and right from the middle to the
            // last.
            EXPECT_EQ(b[0]->navigation.selectOnLeft.get(), b[2]);
            EXPECT_EQ(b[2]->navigation.selectOnRight.get(), b[0]);
            EXPECT_EQ(b[1]->navigation.selectOnRight.get(), b[2]);
            ASSERT_TRUE(b[2]->Click());
            EXPECT_EQ(behaviour->pressed, std::vector<int>{2});
        }
        // The member "0" is skipped, so the only row shown stands for "1". A click must report 1,
        // the configured position, and not 0, its place in the list.
        if (c.rows == 1) {
            ASSERT_TRUE(dialog->rows()[0]->GetComponentInChildren<engine::Button>()->Click());
            EXPECT_EQ(behaviour->pressed, std::vector<int>{1}) << "the row keeps its position";
        }
        // The dialog is closed within the loop, so the next case opens its own with rows built
        // from its own configuration.
        CloseTop();
    }
}

TEST_F(InGameRewardsTest, TheBannerOverThePauseMenu) {
    Play(std::make_shared<KTRBehaviour>());
    auto* banner = ads->bannerController.get();
    // The scene sets the banner up over some frames. The wait is bounded, and the ASSERT after it
    // reports a set-up that never finished.
    for (int i = 0; i < 30 && !banner->isSetUpped; ++i) Frames();
    ASSERT_TRUE(banner->isSetUpped) << "the play scene sets it up";
    ASSERT_TRUE(ClickPause());
    // Lets the pause menu finish opening, so the banner is checked with the menu in place and not
    // halfway through.
    Frames(20);
    EXPECT_TRUE(sdk::AdsSdk::bannerVisible())
        << "the pause menu shows it, kept while the menu is the one dialog";
    const auto rect = sdk::AdsSdk::bannerRect();
    ASSERT_TRUE(rect);
    // Compares the middle of the banner and not its left edge: a width of 320 at x = 480 gives
    // 640. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(rect->x + rect->width / 2, 640, 1) << "centred";
    Screenshot("banner_pause_menu.png");
    ASSERT_TRUE(ClickResume());
    Frames(2);
    // Two frames after resuming are enough; the banner must not stay over the running game.
    EXPECT_FALSE(sdk::AdsSdk::bannerVisible()) << "hidden with the menu";
}

}  // namespace
