// The settings dialog, its information and credits dialogs and the message form, opened from
// their templates over the app's managers and the local backend, driven through the frame loop
// and presses.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "framework/AgeGatePolicy.h"
#include "framework/DialogConfirmation.h"
#include "framework/GameConfigs.h"
#include "framework/MyAssetManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/StringFormat.h"
#include "frontend/AgeGateScene.h"
#include "frontend/ConsentDialogs.h"
#include "frontend/DialogCredit.h"
#include "frontend/DialogInformation.h"
#include "frontend/DialogSendMessage.h"
#include "frontend/DialogSettings.h"
#include "frontend/DialogSubmenu.h"
#include "scenes/SettingsTemplates.h"
#include "services/NotificationManager.h"
#include "services/WebviewManager.h"
#include "tests/emulation/flows/FlowsFixture.h"

using namespace flowstest;

namespace {

using Age = GameConfigs::TYPE_AGE;
using Regime = GameConfigs::TYPE_COUNTRY_INDEX;
using T = EnumCollection::SettingsType;
using List = std::optional<std::vector<T>>;

std::string L(const char* key) {
    return MyLocalizationManager::LoadKey(key);
}

// The main menu's settings list and the pause menu's.
const List kMainMenuList =
    std::vector<T>{T::GameCenter,        T::GooglePlus,      T::Invite,        T::CloudSave,
                   T::TolvoShop,         T::Music,           T::GraphicFilter, T::GraphicSetting,
                   T::ControlSettings,   T::GameVersion,     T::Notification,  T::Information,
                   T::ZendeskHelpCenter, T::InterestBasedAds};
const List kPauseList = std::vector<T>{
    T::GameCenter,  T::GooglePlus,        T::Invite,         T::Music, T::Notification,
    T::Information, T::ZendeskHelpCenter, T::ControlSettings};

// The tests share one path: SetUser fixes the age class and regime, OpenSettings builds the dialog
// under them, PressSetting enters one of its buttons, and ChooseOnTop and ExpectNotice handle what
// opens over it. These last two take whatever dialog is on top, so time has to be advanced after a
// press before they run.
class SettingsDialogTest : public FlowsTest {
protected:
    void SetUp() override {
        FlowsTest::SetUp();
        // The two categories differ, so the mail test can tell from the link which one the age
        // class selected.
        WriteSettings({{SupportMail::kAddressKey, "help@varnhold.example"},
                       {SupportMail::kCategoryKey, "adult_code"},
                       {SupportMail::kCategoryUnderageKey, "kid_code"}});
    }

    // A user of `age` under `regime` (limits 13 and 16).
    void SetUser(Age age, Regime regime) {
        GameConfigs::SetSavedCountryType(regime);
        GameConfigs::SetSavedLimitUnderAge(13);
        GameConfigs::SetSavedLimitOverAge(16);
        // With the limits 13 and 16, age 8 is below both, 14 lies between them and 30 is above
        // both.
        account()->SetUserAge(age == Age::underage ? 8 : age == Age::midage ? 14 : 30);
        // Confirms the class before a dialog depends on it. A fatal gtest assertion returns from
        // its function, so this helper has to return void.
        ASSERT_EQ(account()->AgeType(), static_cast<int>(age));
    }

    // Passing std::nullopt gives the dialog no list; in the table below that shows button 5 on top
    // of the main menu's set. The result is null when the template yields another dialog type, so
    // callers assert on it.
    DialogSettings* OpenSettings(const List& list) {
        auto* dialog =
            dynamic_cast<DialogSettings*>(Open(scenes::SettingsTemplates::Settings(), ""));
        if (!dialog) return nullptr;
        dialog->Preconfigure(screen(), nullptr, L("_SETTINGS_TITLE"), list);
        Advance(0.6);
        return dialog;
    }

    // Collects the child indices whose own active flag is set. PressSetting uses the same indices
    // as SettingsType values.
    static std::set<int> ShownButtons(DialogSettings* d) {
        std::set<int> shown;
        for (int k = 0; k < d->mGroupButton->childCount(); ++k)
            if (d->mGroupButton->GetChild(k)->activeSelf()) shown.insert(k);
        return shown;
    }

    bool PressSetting(DialogSettings* d, T type) {
        // The enum value picks the child and the child's name completes the path, so the order of
        // the template's buttons has to match SettingsType.
        return player.Press(
            d, "Scroll/Buttons/" + d->mGroupButton->GetChild(static_cast<int>(type))->name());
    }

    // The customise-data dialog on top: the ads and tracking switches set, then "next".
    void ChooseOnTop(bool interestAds, bool tracking) {
        auto* choice = player.Top<DialogCustomizeData>();
        ASSERT_NE(choice, nullptr) << "no customise-data dialog on top";
        // The switches are the reverse of the stored flags: interest ads on is stored as
        // IsAdTypeGeneric false, and tracking on as IsAnonymousTracking false. They are set
        // directly rather than toggled, so their earlier position does not matter.
        choice->toggleAds->SetIsOn(interestAds);
        choice->toggleData->SetIsOn(tracking);
        ASSERT_TRUE(player.Press(choice, "ButtonNext"));
        Advance(0.6);
    }

    // The notice without buttons is on top; the back key leaves it there.
    void ExpectNotice() {
        auto* notice = player.Top<DialogConfirmation>();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(player.TopContent(), L("LEGAL_AD_SETTING_PREFERENCE_CHANGE"));
        for (auto* b : notice->gameObject()->GetComponentsInChildren<engine::Button>(false))
            ADD_FAILURE() << "the notice shows a button: " << b->gameObject()->name();
        player.Back();
        Advance(0.6);
        // Compares the pointer, so a second notice opened in its place would fail as well.
        EXPECT_EQ(player.TopDialog(), notice);
    }
};

// The sets are child indices of the button group. Read against the first case, an underage user
// loses 1, 12 and 16; a midage user loses 16 under gdpr but keeps it under ccpa; an overage user
// loses 16 under coppa. The pause menu swaps 6 for 10.
TEST_F(SettingsDialogTest, ButtonsFollowTheOpenersListTheAgeClassAndTheRegime) {
    struct Case {
        const char* name;
        List list;
        Age age;
        Regime regime;
        bool inPlay;
        std::set<int> shown;
    };
    const std::vector<Case> cases = {
        {"main menu, overage, gdpr",
         kMainMenuList,
         Age::overage,
         Regime::gdpr,
         false,
         {1, 6, 7, 9, 12, 13, 14, 16}},
        {"main menu, underage, gdpr",
         kMainMenuList,
         Age::underage,
         Regime::gdpr,
         false,
         {6, 7, 9, 13, 14}},
        {"main menu, midage, ccpa",
         kMainMenuList,
         Age::midage,
         Regime::ccpa,
         false,
         {1, 6, 7, 9, 12, 13, 14, 16}},
        {"main menu, overage, ccpa",
         kMainMenuList,
         Age::overage,
         Regime::ccpa,
         false,
         {1, 6, 7, 9, 12, 13, 14, 16}},
        {"main menu, midage, gdpr",
         kMainMenuList,
         Age::midage,
         Regime::gdpr,
         false,
         {1, 6, 7, 9, 12, 13, 14}},
        {"main menu, overage, coppa",
         kMainMenuList,
         Age::overage,
         Regime::coppa,
         false,
         {1, 6, 7, 9, 12, 13, 14}},
        {"pause menu, overage, gdpr",
         kPauseList,
         Age::overage,
         Regime::gdpr,
         true,
         {1, 7, 9, 10, 12, 13, 14, 16}},
        {"pause menu, underage, ccpa",
         kPauseList,
         Age::underage,
         Regime::ccpa,
         true,
         {7, 9, 10, 13, 14}},
        {"no list, overage, gdpr, main menu",
         std::nullopt,
         Age::overage,
         Regime::gdpr,
         false,
         {1, 5, 6, 7, 9, 12, 13, 14, 16}},
    };
    // Kept because the loop clears the manager's main menu scene for the in-play cases.
    BaseGameScene* mainMenu = gm()->MainMenuScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUser(c.age, c.regime);
        // One scene object fills either role: the main menu with no play scene, or the play scene
        // with no main menu. Both are set before the dialog opens.
        gm()->SetMainMenuScene(c.inPlay ? nullptr : mainMenu);
        gm()->SetPlayGameScene(c.inPlay ? mainMenu : nullptr);
        DialogSettings* d = OpenSettings(c.list);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(ShownButtons(d), c.shown);
        EXPECT_FALSE(d->btnSupport->activeSelf());
        if (c.age != Age::underage) {
            EXPECT_EQ(engine::EventSystem::current()->currentSelectedGameObject(),
                      d->mBtnGooglePlus.get());
        }
        // The next case opens its own dialog, so this one has to be gone first.
        screen()->CloseAllDialog("");
        Advance(0.6);
    }
    gm()->SetMainMenuScene(mainMenu);
}

TEST_F(SettingsDialogTest, LabelsFollowSoundAtOnceAndTheRestWithinASecond) {
    SetUser(Age::overage, Regime::gdpr);
    NotificationManager::instance()->Init(true);  // as the started services leave it
    DialogSettings* d = OpenSettings(kMainMenuList);
    ASSERT_NE(d, nullptr);
    // The first press has to be a switch-off, so sound must start enabled.
    ASSERT_TRUE(gm()->SOUND_ENABLE());
    EXPECT_EQ(d->mTxtSound->text, L("_SETTINGS_MUSIC_ON"));
    ASSERT_TRUE(PressSetting(d, T::Music));
    // There is no Advance before this check, so the label may not rely on the slower refresh
    // tested at the end.
    EXPECT_EQ(d->mTxtSound->text, L("_SETTINGS_MUSIC_OFF"));
    EXPECT_FALSE(gm()->SOUND_ENABLE());
    // The fallback is 1, so reading 0 proves that the press stored a value.
    EXPECT_EQ(engine::Prefs::GetInt(gm()->soundPref, 1), 0);

    // The notification switch: stored, label at once.
    ASSERT_TRUE(PressSetting(d, T::Notification));
    EXPECT_FALSE(NotificationManager::isUserAllowNotification());
    EXPECT_EQ(d->mTxtNotification->text, L("_SETTINGS_NOTIFICATION_OFF"));

    // A sign-in elsewhere shows within a second (the cloud label follows the account).
    EXPECT_EQ(d->mTxtCloud->text, L("_SETTINGS_CLOUD_OFF"));
    SignIn();
    ASSERT_TRUE(account()->IsAuthenticated());
    Advance(1.05);
    EXPECT_EQ(d->mTxtCloud->text, L("_SETTINGS_CLOUD_ON"));
    EXPECT_EQ(player.TextAt(d, "Scroll/Buttons/GoogleSignIn/Label")->text, L("_SIGN_IN_LOG_OUT"));
}

TEST_F(SettingsDialogTest, MidageUnderCcpaConfirmsInterestBasedAdsNoGoesBackYesStores) {
    SetUser(Age::midage, Regime::ccpa);
    // Both switches start off and the mark is clear, so values seen later come from the presses
    // below.
    GameConfigs::SetIsAdTypeGeneric(true);
    GameConfigs::SetIsAnonymousTracking(true);
    GameConfigs::SetConsentUpdated(false);
    DialogSettings* d = OpenSettings(kMainMenuList);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(PressSetting(d, T::InterestBasedAds));
    Advance(0.6);
    // Turning interest ads on is what asks for the confirmation here; the both-off case in the
    // next test stores without one.
    ChooseOnTop(true, false);
    ASSERT_NE(player.Top<DialogCCPAConfirmation>(), nullptr);
    ASSERT_TRUE(player.PressOnTop("ButtonNo"));
    Advance(0.6);
    ChooseOnTop(true, false);  // "no" reopened the choice
    ASSERT_NE(player.Top<DialogCCPAConfirmation>(), nullptr);
    // Still the starting value after two passes through the choice: nothing is stored until the
    // confirmation gets its yes.
    EXPECT_TRUE(GameConfigs::IsAdTypeGeneric());
    ASSERT_TRUE(player.PressOnTop("ButtonYes"));
    Advance(0.6);
    // The ads switch was on, so generic becomes false; tracking stayed off, so anonymous stays
    // true.
    EXPECT_FALSE(GameConfigs::IsAdTypeGeneric());
    EXPECT_TRUE(GameConfigs::IsAnonymousTracking());
    EXPECT_TRUE(GameConfigs::ConsentUpdated());
    ExpectNotice();
}

TEST_F(SettingsDialogTest, BothOffStoresAtOnceAndNoChangeShowsNothing) {
    struct Case {
        const char* name;
        Age age;
        Regime regime;
        bool generic, anonymous;  // before
        bool notice;
    };
    // In the first case both flags are false, meaning both switches are on, so turning them off
    // changes both flags to true. In the second they are true already. In the third the switches
    // are set to !false and !true, which is the stored choice again, so nothing changes.
    const Case cases[] = {
        {"midage ccpa, both on before, both off", Age::midage, Regime::ccpa, false, false, true},
        {"midage ccpa, already both off", Age::midage, Regime::ccpa, true, true, false},
        {"overage gdpr, nothing changed", Age::overage, Regime::gdpr, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUser(c.age, c.regime);
        GameConfigs::SetIsAdTypeGeneric(c.generic);
        GameConfigs::SetIsAnonymousTracking(c.anonymous);
        // Cleared per case, as a mark left by the first one would make the later two look changed.
        GameConfigs::SetConsentUpdated(false);
        DialogSettings* d = OpenSettings(kMainMenuList);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(PressSetting(d, T::InterestBasedAds));
        Advance(0.6);
        const bool off = c.regime == Regime::ccpa;
        ChooseOnTop(off ? false : !c.generic, off ? false : !c.anonymous);
        EXPECT_EQ(GameConfigs::ConsentUpdated(), c.notice);
        if (c.notice) {
            EXPECT_TRUE(GameConfigs::IsAdTypeGeneric());
            EXPECT_TRUE(GameConfigs::IsAnonymousTracking());
            ExpectNotice();
        } else {
            EXPECT_EQ(player.TopDialog(), d);
        }
        // The notice does not yield to the back key, so it is closed from the screen along with
        // the settings dialog.
        screen()->CloseAllDialog("");
        Advance(0.6);
    }
}

// The age goes from 30 to 25, which is still above the limit of 16. The class remains overage, so
// it is the changed age itself that withdraws the consent.
TEST_F(SettingsDialogTest, AgeButtonOpensTheKeypadAndAChangedAgeWithdrawsConsent) {
    SetUser(Age::overage, Regime::gdpr);
    GameConfigs::SetConsentAccepted(true);
    // No list, because neither list above contains ChangeAge.
    DialogSettings* d = OpenSettings(std::nullopt);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(PressSetting(d, T::ChangeAge));
    Advance(0.6);
    auto* keypad = player.Top<DialogAgeGate>();
    ASSERT_NE(keypad, nullptr);
    player.Back();
    Advance(0.6);
    ASSERT_EQ(player.TopDialog(), keypad);  // not closed by the back key
    // Emptied first, so that the two keys give 25 whatever the field held.
    ASSERT_TRUE(player.Press(keypad, "ButtonClear"));
    ASSERT_TRUE(player.Press(keypad, "Key2"));
    ASSERT_TRUE(player.Press(keypad, "Key5"));
    ASSERT_TRUE(player.Press(keypad, "ButtonOK"));
    Advance(0.6);
    EXPECT_EQ(account()->UserAge(), 25);
    EXPECT_FALSE(GameConfigs::ConsentAccepted());
}

TEST_F(SettingsDialogTest, SupportMailLinkIsExact) {
    // The values include characters with a meaning in a link, such as &, = and ?. Unescaped, the
    // advertising id would end the body and start a further parameter.
    SupportMail::Facts f;
    f.gameName = "Dravik Classics";
    f.playerId = "P-1";
    f.deviceModel = "Desk Top";
    f.operatingSystem = "Linux 6";
    f.gameVersion = 1002;
    f.advertisingId = "ad id&x=1?";
    f.category = "adult_code";
    // The separators are not uniform and have to match byte for byte: %E2%80%AF is a narrow
    // no-break space, used after the hyphen of the account and game version lines, and %E2%80%93
    // is an en dash, used for the device model alone. %0A ends a line.
    const std::string body =
        "The%20information%20below%20will%20help%20us%20support%20your%20query.%20You%20can"
        "%20delete%20any%20fields%20before%20sending%20the%20mail%2C%20but%20without%20this"
        "%20information%20we%20may%20not%20be%20able%20to%20resolve%20your%20issue.%0A%0A"
        "Account%20ID%20-%E2%80%AF%20P-1%0ADevice%20model%20%E2%80%93%20Desk%20Top%0A"
        "OS%20version%20-%20Linux%206%0AGame%20version%20-%E2%80%AF1002%0A"
        "Advertising%20ID%20-%20ad%20id%26x%3D1%3F%0ACategory%20-%20adult_code%0A%0A"
        "Please%20provide%20details%20below%20on%20the%20problem%20you%20are%20experiencing"
        "%3A%0A%0A";
    EXPECT_EQ(SupportMail::Link("help@varnhold.example", f),
              "mailto:help@varnhold.example?subject=Dravik%20Classics%20Support&body=" + body);

    // A space becomes %20 rather than a plus, and a real plus becomes %2B, so the two stay
    // distinct.
    const struct {
        const char* in;
        const char* out;
    } escapes[] = {{"a b", "a%20b"}, {"a+b", "a%2Bb"}, {"x@y.z", "x%40y.z"}, {"", ""}};
    for (const auto& e : escapes) EXPECT_EQ(DialogSettings::EscapeUrlForMail(e.in), e.out) << e.in;
    // An address that would change the link opens nothing.
    for (const char* bad : {"", "nobody", "a@b?cc=x@y", "a b@c", "a@b&body=x", "@b", "a@"})
        EXPECT_EQ(SupportMail::Link(bad, f), std::nullopt) << bad;

    // Through the dialog: a spinner, the advertising id, the settings file's address and the
    // under-age category; no advertising id leaves its line empty.
    SetUser(Age::underage, Regime::coppa);
    DialogSettings* d = OpenSettings(std::nullopt);
    ASSERT_NE(d, nullptr);
    d->OnClickSendMessage(true);
    // The link may open some frames after the call, so the loop runs until the first address
    // appears.
    ASSERT_TRUE(player.StepUntil([] { return !engine::Application::openedUrls().empty(); }));
    const std::string link = engine::Application::openedUrls().back();
    EXPECT_TRUE(link.starts_with("mailto:help@varnhold.example?subject=")) << link;
    // The advertising id line ends right after its separator, and age 8 selects kid_code from the
    // settings written in SetUp.
    EXPECT_NE(link.find("Advertising%20ID%20-%20%0ACategory%20-%20kid_code%0A"), std::string::npos)
        << link;
    Advance(0.6);
    EXPECT_EQ(player.TopDialog(), d);  // the spinner is gone
}

TEST_F(SettingsDialogTest, InformationShowsTheLegalLinesAndOpensLinksAfterARetryOffline) {
    SetUser(Age::overage, Regime::gdpr);
    DialogSettings* d = OpenSettings(kMainMenuList);
    ASSERT_NE(d, nullptr);
    SetOnline(false);
    ASSERT_TRUE(PressSetting(d, T::Information));
    Advance(0.6);
    ASSERT_NE(player.TopDialog(), d);  // the no-internet question
    // The connection returns before the question is answered, so the retry gets through.
    SetOnline(true);
    ASSERT_TRUE(player.PressOnTop("ButtonPositive"));
    ASSERT_TRUE(player.StepUntil([&] { return player.Top<DialogInformation>() != nullptr; }));
    Advance(0.6);
    auto* info = player.Top<DialogInformation>();
    EXPECT_EQ(info->_textLegal->text, StringFormat(L("_TOLVO_LEGAL_LINES"), GameConfigs::gameName));
    // The check above would also pass for a text without a placeholder; this one shows that the
    // name was really filled in.
    EXPECT_NE(info->_textLegal->text.find(GameConfigs::gameName), std::string::npos);
    EXPECT_FALSE(info->_btnFAQ->gameObject()->activeSelf());
    EXPECT_FALSE(info->_btnFps->gameObject()->activeSelf());

    for (const char* button : {"ButtonPrivacy", "ButtonTerms"}) {
        SCOPED_TRACE(button);
        // Taken anew per button, since the first link has already lengthened the list when the
        // second is tried.
        const size_t opened = engine::Application::openedUrls().size();
        SetOnline(false);
        ASSERT_TRUE(player.Press(info, button));
        Advance(0.6);
        EXPECT_EQ(engine::Application::openedUrls().size(), opened);
        SetOnline(true);
        ASSERT_TRUE(player.PressOnTop("ButtonPositive"));
        ASSERT_TRUE(player.StepUntil(
            [&] { return engine::Application::openedUrls().size() == opened + 1; }));
        EXPECT_EQ(engine::Application::openedUrls().back(), std::string(button) == "ButtonPrivacy"
                                                                ? ConsentLinks::Privacy()
                                                                : ConsentLinks::Terms());
        EXPECT_TRUE(engine::Application::openedUrls().back().starts_with("https://"));
        Advance(0.6);
    }
}

TEST_F(SettingsDialogTest, CreditsColourFourHeadingsAndScrollSlowlyFromTheTop) {
    auto* credits = dynamic_cast<DialogCredit*>(Open(scenes::SettingsTemplates::Credits(), ""));
    ASSERT_NE(credits, nullptr);
    player.Step(2);
    const std::string& text = credits->contentText->text;
    for (const char* key :
         {"_CREDITS_PUBLISHER", "_CREDITS_DEVELOPER", "_CREDITS_PEXARO_TEAM", "_CREDITS_KVE_QA"})
        EXPECT_NE(text.find("<color=#3FA3F8>" + L(key) + "</color>"), std::string::npos) << key;
    // A brace left over would mean a placeholder that was not filled in.
    EXPECT_EQ(text.find("{"), std::string::npos);

    auto* scroll = credits->gameObject()->GetComponentInChildren<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // Starting halfway makes the jump to the top visible.
    scroll->SetVerticalNormalizedPosition(0.5f);
    Advance(0.1);  // before 0.15 s nothing moves
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.5f);
    Advance(0.06);  // at the top, then the first step
    // The top is 1.0 and a step is 0.001. The tolerance is a tenth of a step, so exactly one step
    // must have passed.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.999f, 1e-4);
    Advance(1.0);  // 20 more steps
    // Twenty steps in one second make 0.05 s a step: 0.999 - 20 * 0.001 = 0.979. The tolerance
    // allows one step early or late.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.979f, 1.5e-3);
    // The full way takes 1000 steps, about 50 s, so after 60 s more it must rest at 0.
    Advance(60);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
}

TEST_F(SettingsDialogTest, MessageFormSendsOnlyWithAnAddressAndAMessage) {
    auto* form =
        dynamic_cast<DialogSendMessage*>(Open(scenes::SettingsTemplates::SendMessage(), ""));
    ASSERT_NE(form, nullptr);
    Advance(0.6);
    EXPECT_TRUE(form->inputMessage->autocorrection);
    // Ready means both that the button takes presses and that its grey material is gone, so look
    // and state are checked together.
    auto sendable = [&] {
        return form->btnSend->interactable() && form->btnSendImg->material == nullptr;
    };
    EXPECT_FALSE(sendable());
    EXPECT_EQ(form->btnSendImg->material, MyAssetManager::Get2DGrayScale());
    // An address without an @ is refused even with a message; player@example below is accepted
    // though its domain has no dot.
    form->inputEmail->SetText("player.example");
    form->inputMessage->SetText("Hello");
    EXPECT_FALSE(sendable());
    form->inputEmail->SetText("player@example");
    EXPECT_TRUE(sendable());
    form->inputMessage->SetText("");
    EXPECT_FALSE(sendable());
    form->inputMessage->SetText("Hello");
    // Differs from both "true" and an empty text, so a listener that was not called is told apart
    // from one given empty data.
    std::string closed = "unset";
    form->onCloseEvent.AddListener([&](std::string data) { closed = data; });
    const size_t opened = engine::Application::openedUrls().size();
    ASSERT_TRUE(player.Press(form, "ButtonSend"));
    Advance(0.6);
    EXPECT_EQ(closed, "true");
    EXPECT_EQ(engine::Application::openedUrls().size(), opened);  // sends nothing
}

TEST_F(SettingsDialogTest, SubmenuLinksRetryOfflineAndItsAdChoiceStoresNothing) {
    SetUser(Age::midage, Regime::ccpa);
    // Both choices start off, so storing the ads choice made below would show as generic turning
    // false.
    GameConfigs::SetIsAdTypeGeneric(true);
    GameConfigs::SetIsAnonymousTracking(true);
    GameConfigs::SetConsentUpdated(false);
    auto* submenu = dynamic_cast<DialogSubmenu*>(Open(scenes::SettingsTemplates::Submenu(), ""));
    ASSERT_NE(submenu, nullptr);
    Advance(0.6);

    SetOnline(false);
    ASSERT_TRUE(player.Press(submenu, "Buttons/ButtonPrivacy"));
    Advance(0.6);
    ASSERT_NE(player.TopDialog(), submenu);  // the no-internet question
    SetOnline(true);
    const size_t opened = engine::Application::openedUrls().size();
    ASSERT_TRUE(player.PressOnTop("ButtonPositive"));
    auto* web = WebviewManager::instance();
    // The link may go to the system browser or to the web view; either counts as opened.
    ASSERT_TRUE(player.StepUntil(
        [&] { return engine::Application::openedUrls().size() > opened || web->isShow(); }));
    if (web->isShow()) web->CloseWebView();
    Advance(0.6);

    // The ad choice: the customise-data dialog, then nothing stored, no mark, no notice.
    ASSERT_TRUE(player.Press(submenu, "Buttons/ButtonInterestBasedAds"));
    Advance(0.6);
    // The same user and choice bring up a confirmation in the settings dialog; here the submenu is
    // simply back on top.
    ChooseOnTop(true, false);
    EXPECT_TRUE(GameConfigs::IsAdTypeGeneric());
    EXPECT_FALSE(GameConfigs::ConsentUpdated());
    EXPECT_EQ(player.TopDialog(), submenu);
}

}  // namespace
