/*
 * Opens the consent dialogs one at a time over a quiet age gate scene and checks their texts, the
 * strings they close with and the settings they change. The fixture stores an age and a consent
 * first, so the scene raises no dialog that would cover the one under test. A test opens a dialog
 * from its prefab with a data string, presses its buttons through the player driver and reads the
 * close result from a string the dialog writes to. Tests that open several dialogs run forty
 * frames after a closing press before they open the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "backend/AccountManager.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Toggle.h"
#include "framework/AudioController.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogOpener.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "frontend/AgeGateScene.h"
#include "frontend/ConsentDialogs.h"
#include "frontend/DormantConsentDialogs.h"
#include "scenes/AgeGateTemplates.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/player/PlayerDriver.h"

namespace {

using Age = GameConfigs::TYPE_AGE;
using Regime = GameConfigs::TYPE_COUNTRY_INDEX;

class ConsentDialogsTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameConfigs::ResetForTesting();
        engine::Screen::SetSize(1280, 720);
        engine::Application::SetSystemLanguage(engine::SystemLanguage::English);
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // Consent given and an age stored: the scene opens nothing of its own.
        engine::Prefs::SetInt(AccountManager::KEY_USER_AGE, 30);
        // Consent and age must be in place before the scene loads below. The stored age of 30 is
        // also what makes the dialogs pick their overage texts, unless a test stores another one.
        GameConfigs::SetConsentAccepted(true);
        engine::Scenes::Register(scenes::kAgeGateScene, &scenes::BuildAgeGateScene);
        world().LoadSceneNow(scenes::kAgeGateScene);
        play.Step(5);
    }
    void TearDown() override {
        GameConfigs::ResetForTesting();
        WorldTest::TearDown();
    }
    // Opens a prefab with its data string and runs three frames so that the dialog is up before it
    // is used. Returns null when the opened dialog is not a D. If a result string is given, it
    // receives the text the dialog closes with.
    template <class D>
    D* OpenDialog(const engine::Prefab& prefab, const std::string& data,
                  std::string* result = nullptr) {
        auto* dialog = dynamic_cast<D*>(GameManager::instance()->DIALOG_OPENER()->OpenDialog(
            prefab, data, [result](BaseGameDialog& d) {
                // The close action keeps only the pointer, so the caller's string must outlive the
                // dialog. Without a result string the dialog's own close action is left as it was.
                if (result) d.closeAction = [result](const std::string& r) { *result = r; };
            }));
        play.Step(3);
        return dialog;
    }
    // Being static, this cannot use the fixture's driver and makes one of its own for the search.
    // Returns null if no object has that name or the object has no toggle.
    static engine::Toggle* ToggleOf(BaseGameDialog* d, const char* name) {
        vh::test::PlayerDriver p;
        auto* obj = p.Find(d, name);
        return obj ? obj->GetComponent<engine::Toggle>() : nullptr;
    }

    vh::test::PlayerDriver play;
};

// Eight pairs of age and regime lead to seven keys, because midage gives the CCPA text under gdpr
// as well as under coppa.
TEST_F(ConsentDialogsTest, SevenDisclosureBodies) {
    struct Case {
        Age age;
        Regime regime;
        const char* key;
    } cases[] = {
        {Age::overage, Regime::gdpr, "LEGAL_DISCLOSURE_BODY_OVERAGE_GDPR_GP"},
        {Age::overage, Regime::coppa, "LEGAL_DISCLOSURE_BODY_OVERAGE_ROW_GP"},
        {Age::overage, Regime::ccpa, "LEGAL_DISCLOSURE_BODY_OVERAGE_CCPA_GP"},
        {Age::midage, Regime::gdpr, "LEGAL_DISCLOSURE_BODY_MIDAGE_CCPA_GP"},
        {Age::midage, Regime::coppa, "LEGAL_DISCLOSURE_BODY_MIDAGE_CCPA_GP"},
        {Age::underage, Regime::gdpr, "LEGAL_DISCLOSURE_BODY_UNDERAGE_GDPR_GP"},
        {Age::underage, Regime::ccpa, "LEGAL_DISCLOSURE_BODY_UNDERAGE_CCPA_GP"},
        {Age::underage, Regime::coppa, "LEGAL_DISCLOSURE_BODY_UNDERAGE_ROW_GP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConsentTexts::DisclosureBodyKey(c.age, c.regime), c.key);
        // Every key must also lead to a text that is not empty.
        EXPECT_FALSE(ConsentTexts::Second(c.key).empty()) << c.key;
    }
    // The suffix does not follow the regime's name: ccpa gives _COPPA, while coppa gives _ROW.
    EXPECT_EQ(ConsentTexts::ConfirmationRegimeSuffix(Regime::ccpa), "_COPPA");
    EXPECT_EQ(ConsentTexts::ConfirmationRegimeSuffix(Regime::coppa), "_ROW");

    // The regime is stored before the dialog opens, since the dialog composes its text from it.
    // With the age of 30, coppa gives the OVERAGE_ROW body, followed by a blank line and the
    // pointer to the legal links.
    GameConfigs::SetSavedCountryType(Regime::coppa);
    auto* d =
        OpenDialog<DialogInitialDisclosure>(scenes::AgeGateTemplates::InitialDisclosure(), "");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->content->text, ConsentTexts::Second("LEGAL_DISCLOSURE_BODY_OVERAGE_ROW_GP") +
                                    "\n\n" +
                                    ConsentTexts::Second("LEGAL_DISCLOSURE_SEE_BELOW_FOR_LEGALS"));
}

TEST_F(ConsentDialogsTest, DisclosureLinksOpenOutsideOnlineAndAskToRetryOffline) {
    // Starts as a word the dialog does not return, so that closing with an empty result can be
    // told from not closing at all.
    std::string result = "unset";
    auto* d = OpenDialog<DialogInitialDisclosure>(scenes::AgeGateTemplates::InitialDisclosure(), "",
                                                  &result);
    ASSERT_TRUE(play.Press(d, "ButtonPrivacy"));
    ASSERT_EQ(engine::Application::openedUrls().size(), 1u);
    EXPECT_TRUE(engine::Application::openedUrls()[0].starts_with("https://"));
    // From here a link must not leave the app: the count of opened addresses stays at 1 and
    // another dialog comes on top.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    ASSERT_TRUE(play.Press(d, "ButtonTerms"));
    play.Step(3);
    EXPECT_EQ(engine::Application::openedUrls().size(), 1u);
    EXPECT_NE(play.TopDialog(), d);  // the no-internet question
    // The connection has to be back before the question is answered, because the positive button
    // tries the same link again. The count then goes from 1 to 2.
    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(play.PressOnTop("ButtonPositive"));
    play.Step(3);
    EXPECT_EQ(engine::Application::openedUrls().size(), 2u);
    ASSERT_TRUE(play.Press(d, "ButtonOK"));
    EXPECT_EQ(result, "");
}

// The two digits are the final states of the ads and data toggles, 1 for on. A toggle starts as
// the opposite of its stored setting: with generic ads stored as true, ToggleAds starts off, and
// flipping it gives "1_0_setting". The opening word comes back in the three flipped cases. In the
// case that opens with "setting" and flips nothing, the result is "1_1_" without the word.
TEST_F(ConsentDialogsTest, CustomizeDataResults) {
    struct Case {
        bool storedGeneric, storedAnonymous;
        const char* data;
        bool flipAds, flipData;
        const char* result;
    } cases[] = {
        {true, true, "", false, false, "0_0_"},
        {true, true, "setting", true, false, "1_0_setting"},
        {true, true, "submenu", false, true, "0_1_submenu"},
        {false, false, "setting", false, false, "1_1_"},
        {false, true, "setting", true, false, "0_0_setting"},
    };
    for (const auto& c : cases) {
        GameConfigs::SetIsAdTypeGeneric(c.storedGeneric);
        GameConfigs::SetIsAnonymousTracking(c.storedAnonymous);
        std::string result;
        auto* d = OpenDialog<DialogCustomizeData>(scenes::AgeGateTemplates::CustomizeData(), c.data,
                                                  &result);
        ASSERT_TRUE(d);
        EXPECT_EQ(ToggleOf(d, "ToggleAds")->isOn(), !c.storedGeneric);
        EXPECT_EQ(d->titleText->text.empty(), false);
        // Flips relative to the state the dialog set itself, so the table says what the player
        // changes and not what the toggle ends up as.
        if (c.flipAds) ToggleOf(d, "ToggleAds")->SetIsOn(!ToggleOf(d, "ToggleAds")->isOn());
        if (c.flipData) ToggleOf(d, "ToggleData")->SetIsOn(!ToggleOf(d, "ToggleData")->isOn());
        ASSERT_TRUE(play.Press(d, "ButtonNext"));
        EXPECT_EQ(result, c.result) << c.data;
        // The dialog never writes the settings.
        EXPECT_EQ(GameConfigs::IsAdTypeGeneric(), c.storedGeneric);
        play.Step(40);
    }
}

TEST_F(ConsentDialogsTest, ConfirmationResults) {
    // The ccpa regime selects the _COPPA title checked below, through the suffix rule tested
    // above.
    GameConfigs::SetSavedCountryType(Regime::ccpa);
    std::string result;
    auto* d = OpenDialog<DialogCCPAConfirmation>(scenes::AgeGateTemplates::CCPAConfirmation(),
                                                 "1_0_", &result);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titleText->text,
              MyLocalizationManager::LoadKey("LEGAL_AD_IMPROVEMENT_TITLE_COPPA"));
    // A text equal to its own key would mean that no translation was put in its place.
    EXPECT_NE(d->content->text, "LEGAL_AD_IMPROVEMENT_CONFIRMATION_BODY_OVERAGE_COPPA");
    ASSERT_TRUE(play.Press(d, "ButtonYes"));
    // The opening data is put before the answer with an underscore between them, so "1_0_" gives
    // two underscores in a row. With empty data, as in the next case, the answer stands alone.
    EXPECT_EQ(result, "1_0__BUTTON_ACTION_POSITIVE_DEFAULT");
    play.Step(40);
    d = OpenDialog<DialogCCPAConfirmation>(scenes::AgeGateTemplates::CCPAConfirmation(), "",
                                           &result);
    ASSERT_TRUE(play.Press(d, "ButtonYes"));
    EXPECT_EQ(result, "BUTTON_ACTION_POSITIVE_DEFAULT");
    play.Step(40);
    d = OpenDialog<DialogCCPAConfirmation>(scenes::AgeGateTemplates::CCPAConfirmation(), "1_0_",
                                           &result);
    ASSERT_TRUE(play.Press(d, "ButtonNo"));
    // A refusal returns the back action without the opening data, although "1_0_" was passed in
    // again.
    EXPECT_EQ(result, "BUTTON_ACTION_BACK");
}

TEST_F(ConsentDialogsTest, DormantDialogs) {
    std::string result;
    auto* sure = OpenDialog<DialogAreYouSure>(scenes::AgeGateTemplates::AreYouSure(), "", &result);
    ASSERT_TRUE(sure);
    EXPECT_FALSE(sure->isFirst);
    ASSERT_TRUE(play.Press(sure, "ButtonYes"));
    EXPECT_EQ(result, "BUTTON_ACTION_POSITIVE_DEFAULT");
    play.Step(40);

    auto* prompt =
        OpenDialog<DialogGDPRLegalPrompt>(scenes::AgeGateTemplates::GDPRLegalPrompt(), "");
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->buttonPositionLoaded);
    // An odd size is set by hand and the dialog is enabled again. If the placing ran a second
    // time, it would overwrite the 1.
    prompt->hyperLinkPP->rect().sizeDelta = {1, 1};
    prompt->OnEnable();
    EXPECT_EQ(prompt->hyperLinkPP->rect().sizeDelta.x, 1);  // placed only the first time
    // Consent is withdrawn first, because SetUp had given it and the button's own effect would not
    // show.
    GameConfigs::SetConsentAccepted(false);
    ASSERT_TRUE(play.Press(prompt, "ButtonOK"));
    EXPECT_TRUE(GameConfigs::ConsentAccepted());
    play.Step(40);

    // An age of 8 is below both limits of 13, which selects the underage texts.
    engine::Prefs::SetInt(AccountManager::KEY_USER_AGE, 8);
    GameConfigs::SetSavedLimitUnderAge(13);
    GameConfigs::SetSavedLimitOverAge(13);
    auto* withdraw =
        OpenDialog<DialogWithdrawConsent>(scenes::AgeGateTemplates::WithdrawConsent(), "");
    ASSERT_TRUE(withdraw);
    // Position 0 means that the content begins with this text; more may follow it.
    EXPECT_EQ(withdraw->_content->text.find(
                  MyLocalizationManager::LoadKey("_GDPR_WITHDRAW_UNDERAGE_1_OF_2")),
              0u);
    ASSERT_TRUE(play.Press(withdraw, "ButtonYes"));
    play.Step(3);
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
    // Once consent is cleared, a further dialog with the result is on top.
    EXPECT_EQ(play.TopContent(), MyLocalizationManager::LoadKey("_GDPR_WITHDRAW_RESULT_UNDERAGE"));
}

}  // namespace
