/*
 * Plays the age gate through its dialogs with a scripted player and checks which steps appear and
 * what ends up in the preferences. The usual path is the keypad, the disclosure, for some players
 * an ad choice and a confirmation, and then the hand-over to the main menu. The regime and the two
 * age limits decide that path, so most tests set them through Regulation before Open loads the
 * scene. Other tests cover a lost connection, the keypad's input rules and a change of age from
 * the main menu.
 */
#include <gtest/gtest.h>

#include <string>

#include "backend/AccountManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/render/SoftwareRenderer.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "framework/AgeGatePolicy.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogOpener.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/SceneController.h"
#include "frontend/AgeGateScene.h"
#include "frontend/ConsentDialogs.h"
#include "scenes/AgeGateTemplates.h"
#include "scenes/MainMenu.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/player/PlayerDriver.h"

namespace {

using Regime = GameConfigs::TYPE_COUNTRY_INDEX;
using engine::NetworkReachability;

class AgeGateTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The settings are static and would carry over between tests, so they are cleared both
        // before and after each one.
        GameConfigs::ResetForTesting();
        engine::Screen::SetSize(1280, 720);
        engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
        Online(true);
        engine::Scenes::Register(scenes::kAgeGateScene, &scenes::BuildAgeGateScene);
        // A finished gate hands over to the main menu, so that scene has to be registered as well.
        engine::Scenes::Register(scenes::kMainMenuScene, &scenes::BuildMainMenuScene);
    }
    void TearDown() override {
        GameConfigs::ResetForTesting();
        WorldTest::TearDown();
    }
    static void Online(bool on) {
        engine::Application::SetInternetReachability(
            on ? NetworkReachability::ReachableViaLocalAreaNetwork
               : NetworkReachability::NotReachable);
    }
    // The saved regime and limits, as an applied table and an earlier consent leave them.
    static void Regulation(Regime regime, int under, int over) {
        // The saved and the live values are set alike, so the gate meets the same regime and
        // limits whichever of them it reads.
        GameConfigs::SetSavedCountryType(regime);
        GameConfigs::SetSavedLimitUnderAge(under);
        GameConfigs::SetSavedLimitOverAge(over);
        GameConfigs::eCountryType = regime;
        GameConfigs::userAgeGateUnderage = under;
        GameConfigs::userAgeGateOverAge = over;
    }
    void Open() {
        world().LoadSceneNow(scenes::kAgeGateScene);
        play.Step(5);
        // A checked reference, because the gate is destroyed with its scene while the test still
        // holds it.
        gate = engine::Ref<AgeGateScene>(dynamic_cast<AgeGateScene*>(play.Screen()));
        ASSERT_TRUE(gate);
    }
    template <class D>
    D* WaitFor() {
        // Waits a limited number of steps and then asks again after two more frames. The result is
        // null if the dialog never came or is no longer on top.
        play.StepUntil([&] { return play.Top<D>() != nullptr; }, 60);
        play.Step(2);
        return play.Top<D>();
    }
    void Type(const std::string& digits) {
        // Each digit presses its own key, so "30" becomes Key3 and then Key0.
        for (char c : digits) ASSERT_TRUE(play.PressOnTop(std::string("Key") + c));
        play.Step();
    }
    void EnterAge(const std::string& digits) {
        ASSERT_TRUE(WaitFor<DialogAgeGate>());
        Type(digits);
        ASSERT_TRUE(play.PressOnTop("ButtonOK"));
    }
    void PassDisclosure() {
        ASSERT_TRUE(WaitFor<DialogInitialDisclosure>());
        ASSERT_TRUE(play.PressOnTop("ButtonOK"));
        play.Step(2);
    }
    engine::Toggle* ToggleOnTop(const char* name) {
        // Searches only the top dialog. A missing object and an object without a toggle both give
        // null.
        auto* obj = play.Find(play.TopDialog(), name);
        return obj ? obj->GetComponent<engine::Toggle>() : nullptr;
    }
    void Flip(const char* name) {
        auto* toggle = ToggleOnTop(name);
        ASSERT_TRUE(toggle) << name;
        // Inverts the current state instead of setting a fixed one, so the result depends on how
        // the dialog opened.
        toggle->SetIsOn(!toggle->isOn());
    }
    bool Left() {
        // The reference is tested first, since the gate may be destroyed while the steps run. A
        // gate that vanished before it was seen leaving counts as false.
        return play.StepUntil([&] { return gate && gate->leaving(); }, 30);
    }
    // The default of -9 keeps a key that was never written apart from a stored 0.
    static int Pref(const char* key) { return engine::Prefs::GetInt(key, -9); }
    std::string Shot(const std::string& name) {
        const std::filesystem::path dir = VH_SCREENSHOT_DIR;
        engine::Files::CreateDirectory(dir);
        engine::SoftwareRenderer renderer;
        const std::string path = (dir / name).string();
        // Only the writing is checked. The picture itself is for looking at and is compared with
        // nothing.
        EXPECT_TRUE(engine::Files::WriteAtomic(
            path, engine::ImageConversion::EncodeToPNG(renderer.Render())));
        return path;
    }

    vh::test::PlayerDriver play;
    engine::Ref<AgeGateScene> gate;
};

TEST_F(AgeGateTest, OveragedUnderGdprChoosesTheAdTypeAndConsents) {
    // Equal limits leave no middle band: 30 is above 16, so the player counts as over age.
    Regulation(Regime::gdpr, 16, 16);
    Open();
    EnterAge("30");
    PassDisclosure();
    auto* choice = WaitFor<DialogCustomizeData>();
    ASSERT_TRUE(choice);
    EXPECT_FALSE(ToggleOnTop("ToggleAds")->isOn());
    // The toggle opens switched off, so one flip turns it on, and the stored ad type below is 1.
    Flip("ToggleAds");
    ASSERT_TRUE(play.PressOnTop("ButtonNext"));
    ASSERT_TRUE(Left());
    EXPECT_EQ(Pref(GameConfigs::KEY_AD_TYPE_SELECTION), 1);
    EXPECT_EQ(Pref(GameConfigs::KEY_TRACKING_ANONYMOUS), 0);
    EXPECT_EQ(Pref(GameConfigs::KEY_CONSENT_ACCEPTED), 1);
    EXPECT_EQ(Pref(AccountManager::KEY_USER_AGE), 30);
    EXPECT_FALSE(GameConfigs::LegalReferenceUpdated());
}

// One row of the table: a regime with its limits, the age as typed on the keypad, and the two
// settings expected after consent. The name appears in failure messages.
struct Decision {
    const char* name;
    Regime regime;
    int under, over;
    const char* age;
    bool generic, anonymous;
};

TEST_F(AgeGateTest, ClassesWithoutAnAdChoiceConsentAtOnce) {
    // Age 10 is below the lower limit of 13 and must end with generic ads and anonymous tracking.
    // Age 40 is above both limits and must end with neither.
    const Decision cases[] = {
        {"underage gdpr", Regime::gdpr, 13, 13, "10", true, true},
        {"underage ccpa", Regime::ccpa, 13, 16, "10", true, true},
        {"overage coppa", Regime::coppa, 13, 13, "40", false, false},
        {"overage ccpa", Regime::ccpa, 13, 16, "40", false, false},
        // coppa skips the ad choice even for the ad-choice step.
    };
    for (const auto& c : cases) {
        // A consent left by the previous row would let the gate pass straight through, so the
        // stored answers are deleted before it opens again.
        for (const char* key :
             {GameConfigs::KEY_CONSENT_ACCEPTED, GameConfigs::KEY_AD_TYPE_SELECTION,
              GameConfigs::KEY_TRACKING_ANONYMOUS, AccountManager::KEY_USER_AGE})
            engine::Prefs::DeleteKey(key);
        GameConfigs::ResetForTesting();
        Regulation(c.regime, c.under, c.over);
        Open();
        EnterAge(c.age);
        PassDisclosure();
        // EXPECT instead of ASSERT, so that one failing row does not keep the others from running.
        EXPECT_TRUE(Left()) << c.name;
        EXPECT_FALSE(play.Top<DialogCustomizeData>()) << c.name;
        EXPECT_TRUE(GameConfigs::ConsentAccepted()) << c.name;
        EXPECT_EQ(GameConfigs::IsAdTypeGeneric(), c.generic) << c.name;
        EXPECT_EQ(GameConfigs::IsAnonymousTracking(), c.anonymous) << c.name;
        EXPECT_EQ(GameConfigs::SavedCountryType(), c.regime) << c.name;
        // The hand-over to the main menu ends before the next case opens the gate again.
        play.StepUntil([&] { return !gate; }, 120);
        play.Step(5);
    }
}

TEST_F(AgeGateTest, CoppaSkipsTheAdChoiceStep) {
    Regulation(Regime::coppa, 13, 13);
    Open();
    // Calls the step directly, without an age or a disclosure, to show that the step itself skips
    // the dialog under coppa.
    gate->ShowAdvertisingConsent();
    EXPECT_TRUE(Left());
    EXPECT_FALSE(play.Top<DialogCustomizeData>());
    EXPECT_TRUE(GameConfigs::ConsentAccepted());
}

TEST_F(AgeGateTest, MidageUnderCcpaConfirmsANonDefaultChoice) {
    Regulation(Regime::ccpa, 13, 16);
    Open();
    // 14 lies between the limits 13 and 16, the band that has to confirm a choice other than the
    // default.
    EnterAge("14");
    PassDisclosure();
    ASSERT_TRUE(WaitFor<DialogCustomizeData>());
    Flip("ToggleAds");
    ASSERT_TRUE(play.PressOnTop("ButtonNext"));
    auto* confirm = WaitFor<DialogCCPAConfirmation>();
    ASSERT_TRUE(confirm);
    // Only the ad toggle was switched on, which gives 1 in the first place and 0 for the data
    // toggle in the second.
    EXPECT_EQ(confirm->confirmData, "1_0_");
    // "No" goes back to the choice, which shows the stored (unchanged) values again.
    ASSERT_TRUE(play.PressOnTop("ButtonNo"));
    ASSERT_TRUE(WaitFor<DialogCustomizeData>());
    EXPECT_FALSE(ToggleOnTop("ToggleAds")->isOn());
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
    // The ad toggle was reset by the "No", so this time only the data toggle is on. The stored
    // result is therefore generic ads, but tracking that is not anonymous.
    Flip("ToggleData");
    ASSERT_TRUE(play.PressOnTop("ButtonNext"));
    ASSERT_TRUE(WaitFor<DialogCCPAConfirmation>());
    ASSERT_TRUE(play.PressOnTop("ButtonYes"));
    ASSERT_TRUE(Left());
    EXPECT_TRUE(GameConfigs::ConsentAccepted());
    EXPECT_TRUE(GameConfigs::IsAdTypeGeneric());
    EXPECT_FALSE(GameConfigs::IsAnonymousTracking());
}

TEST_F(AgeGateTest, MidageWithBothChoicesOffConsentsWithoutConfirmation) {
    Regulation(Regime::ccpa, 13, 16);
    Open();
    EnterAge("15");
    PassDisclosure();
    ASSERT_TRUE(WaitFor<DialogCustomizeData>());
    // Both toggles stay off as they opened. That is the default choice, so Next consents without
    // asking again.
    ASSERT_TRUE(play.PressOnTop("ButtonNext"));
    ASSERT_TRUE(Left());
    EXPECT_FALSE(play.Top<DialogCCPAConfirmation>());
    EXPECT_TRUE(GameConfigs::ConsentAccepted());
    EXPECT_TRUE(GameConfigs::IsAdTypeGeneric());
    EXPECT_TRUE(GameConfigs::IsAnonymousTracking());
}

TEST_F(AgeGateTest, ConsentAlreadyGivenPassesStraightThrough) {
    // Both the age and the consent are stored beforehand, as a finished earlier visit would leave
    // them.
    engine::Prefs::SetInt(AccountManager::KEY_USER_AGE, 30);
    GameConfigs::SetConsentAccepted(true);
    Open();
    EXPECT_TRUE(Left());
    EXPECT_EQ(static_cast<int>(play.Dialogs().size()), 0);
}

TEST_F(AgeGateTest, KeypadRules) {
    Open();
    ASSERT_TRUE(WaitFor<DialogAgeGate>());
    auto* keypad = play.Top<DialogAgeGate>();
    EXPECT_FALSE(keypad->okButton->interactable());
    EXPECT_FALSE(keypad->deleteButton->interactable());
    // The field holds two digits: the 3 is dropped and "12" remains.
    Type("123");
    EXPECT_EQ(keypad->ageInput->text, "12");
    EXPECT_TRUE(keypad->okButton->interactable());
    // Zero is not accepted as an age, however it is typed, so OK stays off. There is text to
    // remove, though, so delete is on.
    for (const char* zero : {"0", "00"}) {
        ASSERT_TRUE(play.PressOnTop("ButtonClear"));
        Type(zero);
        EXPECT_FALSE(keypad->okButton->interactable()) << zero;
        EXPECT_TRUE(keypad->deleteButton->interactable()) << zero;
    }
    ASSERT_TRUE(play.PressOnTop("ButtonClear"));
    // A leading zero is allowed and the value is read as a number, so 7 is stored.
    Type("07");
    ASSERT_TRUE(play.PressOnTop("ButtonOK"));
    play.Step(2);
    EXPECT_EQ(Pref(AccountManager::KEY_USER_AGE), 7);
    EXPECT_FALSE(AgeGatePolicy::IsAdsAvailable());
    EXPECT_TRUE(WaitFor<DialogInitialDisclosure>());
}

TEST_F(AgeGateTest, ALostConnectionStopsTheFlowAndRetryRestartsIt) {
    Regulation(Regime::gdpr, 16, 16);
    Open();
    ASSERT_TRUE(WaitFor<DialogAgeGate>());
    // Nothing is pressed after this: the open gate has to notice the loss by itself.
    Online(false);
    ASSERT_TRUE(WaitFor<DialogConfirmation>());
    // Gives the closing keypad time to disappear, so that exactly one dialog is counted.
    play.Step(40);
    EXPECT_EQ(static_cast<int>(play.Dialogs().size()), 1);  // the keypad closed behind it
    Shot("agegate_no_internet.png");
    // Retry offline: the dialog shows again.
    ASSERT_TRUE(play.PressOnTop("ButtonOK"));
    // Long enough for the pressed dialog to close and a new one to open, so the old one is not
    // mistaken for it.
    play.Step(40);
    EXPECT_TRUE(play.Top<DialogConfirmation>());
    // Online with no age: the keypad.
    Online(true);
    ASSERT_TRUE(play.PressOnTop("ButtonOK"));
    ASSERT_TRUE(WaitFor<DialogAgeGate>());
    Type("30");
    ASSERT_TRUE(play.PressOnTop("ButtonOK"));
    ASSERT_TRUE(WaitFor<DialogInitialDisclosure>());
    // Lost at the disclosure, then at the ad choice: each restarts at the disclosure.
    for (int step = 0; step < 2; ++step) {
        if (step == 1) {
            ASSERT_TRUE(play.PressOnTop("ButtonOK"));
            ASSERT_TRUE(WaitFor<DialogCustomizeData>());
        }
        Online(false);
        ASSERT_TRUE(WaitFor<DialogConfirmation>());
        EXPECT_FALSE(gate->dialogInitialDisclosure &&
                     gate->dialogInitialDisclosure->isActiveAndEnabled() &&
                     play.Top<DialogInitialDisclosure>());
        Online(true);
        ASSERT_TRUE(play.PressOnTop("ButtonOK"));
        ASSERT_TRUE(WaitFor<DialogInitialDisclosure>()) << step;
    }
    // Neither interrupted round may leave a consent behind.
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
}

TEST_F(AgeGateTest, ChangingTheAgeFromTheMainMenuWithdrawsConsent) {
    // Starts as a player who passed the gate earlier, so there is a consent to withdraw.
    engine::Prefs::SetInt(AccountManager::KEY_USER_AGE, 30);
    GameConfigs::SetConsentAccepted(true);
    world().LoadSceneNow(scenes::kMainMenuScene);
    play.Step(5);
    auto* opener = GameManager::instance()->DIALOG_OPENER();
    ASSERT_TRUE(opener);
    auto* keypad =
        dynamic_cast<DialogAgeGate*>(opener->OpenDialog(scenes::AgeGateTemplates::Keypad(), ""));
    ASSERT_TRUE(keypad);
    play.Step(3);
    EXPECT_EQ(keypad->ageInput->text, "30");
    // The keypad opens with the stored "30", which already fills both places. Without clearing it
    // the new digits would be dropped.
    ASSERT_TRUE(play.PressOnTop("ButtonClear"));
    Type("12");
    ASSERT_TRUE(play.PressOnTop("ButtonOK"));
    play.Step(40);
    EXPECT_EQ(Pref(AccountManager::KEY_USER_AGE), 12);
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
    auto* message = play.Top<DialogConfirmation>();
    ASSERT_TRUE(message);
    EXPECT_EQ(static_cast<int>(play.Dialogs().size()), 2);  // the keypad stays beneath
    play.Back();
    play.Step(40);
    // Back must not dismiss the message: the very same dialog object is still on top afterwards.
    EXPECT_EQ(play.Top<DialogConfirmation>(), message);
}

TEST_F(AgeGateTest, ScreenshotsOfTheConsentDialogs) {
    Regulation(Regime::ccpa, 13, 16);
    Open();
    ASSERT_TRUE(WaitFor<DialogAgeGate>());
    // An age in the middle band, because that route passes through all four dialogs to be
    // pictured.
    Type("14");
    play.Step(30);
    Shot("agegate_keypad.png");
    ASSERT_TRUE(play.PressOnTop("ButtonOK"));
    ASSERT_TRUE(WaitFor<DialogInitialDisclosure>());
    play.Step(30);
    Shot("agegate_disclosure.png");
    ASSERT_TRUE(play.PressOnTop("ButtonOK"));
    ASSERT_TRUE(WaitFor<DialogCustomizeData>());
    // A choice other than the default is needed, or Next would consent at once and the
    // confirmation would never show.
    Flip("ToggleAds");
    play.Step(30);
    Shot("agegate_customize_data.png");
    ASSERT_TRUE(play.PressOnTop("ButtonNext"));
    ASSERT_TRUE(WaitFor<DialogCCPAConfirmation>());
    // The 30 frames before each picture give the dialog time to finish opening.
    play.Step(30);
    Shot("agegate_confirmation.png");
}

}  // namespace
