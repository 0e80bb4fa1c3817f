/*
 * Checks the dialogs that GameManager creates: their texts, visible buttons, actions, and the ways
 * in which each may be closed. A test creates a dialog, presses a child by its path through the
 * player helper, and compares the recorded calls, each written as "tag:data". That data is mostly
 * the text the dialog was opened with for a button, and a close text when the dialog is closed by
 * other means. Expected texts come from LoadKey, so the checks do not depend on the wording of a
 * language.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/Device.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/DialogOpener.h"
#include "framework/LoadingEffect.h"
#include "framework/UnicodeText.h"
#include "frontend/DialogSubscribeNews.h"
#include "tests/framework/wired/FrameworkFixture.h"

namespace {

using L = MyLocalizationManager;

class DialogFactoryTest : public vh::test::FrameworkTest {
protected:
    std::vector<std::string> calls;
    // The tag is captured by copy because the action runs long after the caller's argument is
    // gone. The fixture is captured by pointer, so the action must not run after the test has
    // ended.
    TextAction Record(const std::string& tag) {
        return [this, tag](const std::string& data) { calls.push_back(tag + ":" + data); };
    }
    // A path that does not exist also counts as not shown, so a mistyped path makes an
    // EXPECT_FALSE pass. Only the object's own flag is read, not whether its parents are visible.
    bool Shown(engine::Component* dialog, const std::string& path) {
        auto* obj = player.Find(dialog, path);
        return obj && obj->activeSelf();
    }
    // Removes the scene's opener, as a scene without one would be.
    void DropOpener() {
        world().DestroyImmediate(gm()->DIALOG_OPENER());
        // A failed ASSERT leaves only this helper, and the calling test would go on.
        ASSERT_EQ(gm()->DIALOG_OPENER(), nullptr);
    }
};

TEST_F(DialogFactoryTest, YesNoDialogCarriesItsTextsActionsAndClosability) {
    auto* d = gm()->CreateYesNoDialog("{\"x\":1}", "Title", "Body", "Yes", "No", Record("yes"),
                                      Record("no"), false, false, Record("close"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->gameObject()->name(), "Dialog2Buttons");
    EXPECT_EQ(d->txtTitle->text, "Title");
    EXPECT_EQ(d->txtContent->text, "Body");
    EXPECT_EQ(d->txtButtonNamePositive->text, "Yes");
    EXPECT_EQ(d->txtButtonNameNegative->text, "No");
    // The two false flags take away both the close button and the back key, yet the dialog may
    // still be closed along with others.
    EXPECT_FALSE(Shown(d, "ButtonClose"));
    EXPECT_FALSE(d->CanBeClosedByPhysicalBackBtn());
    EXPECT_TRUE(d->CanBeClosedIndirectly());

    std::string closeData;
    d->onCloseEvent.AddListener([&](const std::string& s) { closeData = s; });
    ASSERT_TRUE(player.Press(d, "ButtonPositive"));
    // The press closes the dialog with NO_SFX in its text, so only the button's own sound plays.
    // The close action is not run either: the single recorded call is the positive action, which
    // receives the opening data unchanged.
    EXPECT_EQ(closeData, "NO_SFX,BUTTON_ACTION_POSITIVE_DEFAULT");
    EXPECT_EQ(calls, std::vector<std::string>{"yes:{\"x\":1}"});
    EXPECT_EQ(Playing("sfx_select"), 1);
    EXPECT_EQ(Playing("sfx_close"), 0);
    // The dialog leaves the stack at the press, although its object lives on while it animates
    // away.
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
    // A second tap while it animates away repeats nothing.
    EXPECT_FALSE(player.Press(d, "ButtonPositive"));
    EXPECT_FALSE(player.Press(d, "ButtonNegative"));
    EXPECT_EQ(calls.size(), 1u);

    // Only exactly "usedialog2options" picks the alternative template.
    struct Case {
        const char* data;
        const char* name;
    };
    for (const Case& c :
         {Case{"usedialog2options", "Dialog2Options"}, Case{"usedialog2options ", "Dialog2Buttons"},
          Case{"{\"usedialog2options\":true}", "Dialog2Buttons"}, Case{"", "Dialog2Buttons"}}) {
        auto* dd =
            gm()->CreateYesNoDialog(c.data, "", "", "", "", nullptr, nullptr, true, true, nullptr);
        ASSERT_NE(dd, nullptr);
        EXPECT_EQ(dd->gameObject()->name(), c.name) << c.data;
        EXPECT_TRUE(Shown(dd, "ButtonClose"));
        // Each dialog is closed before the next case, so the cases do not pile up on the stack.
        dd->OnCloseClicked(std::string("NO_SFX"));
    }
}

TEST_F(DialogFactoryTest, NoInternetNegativeActionRunsFromCancelCloseAndBackKeyWhenAllowed) {
    auto open = [&](bool escape) {
        auto* d = gm()->CreateNoInternetDialog("data", Record("retry"), Record("cancel"), escape);
        // ASSERT macros return without a value and cannot be used in a lambda that returns a
        // pointer, hence EXPECT here.
        EXPECT_NE(d, nullptr);
        return d;
    };
    auto* d = open(true);
    EXPECT_EQ(d->txtTitle->text, L::LoadKey("_DIALOG_TITLE_NO_INTERNET"));
    EXPECT_EQ(d->txtContent->text, L::LoadKey("_DIALOG_CONTENT_NO_INTERNET"));
    EXPECT_EQ(d->txtButtonNamePositive->text, L::LoadKey("_DIALOG_BUTTON_TRY_AGAIN"));
    EXPECT_EQ(d->txtButtonNameNegative->text, L::LoadKey("_DIALOG_BUTTON_CANCEL"));
    EXPECT_TRUE(Shown(d, "ButtonClose"));
    // The cancel button and the close button both hand the opening data to the negative action.
    ASSERT_TRUE(player.Press(d, "ButtonNegative"));
    ASSERT_TRUE(player.Press(open(true), "ButtonClose"));
    EXPECT_EQ(calls, (std::vector<std::string>{"cancel:data", "cancel:data"}));
    EXPECT_EQ(Playing("sfx_close"), 1);  // the close button closes all, with its sound

    calls.clear();
    open(true);
    player.Back();
    // From the back key the same action receives the close text instead of the opening data, so an
    // action must not assume that its argument is what the dialog was opened with.
    EXPECT_EQ(calls, std::vector<std::string>{"cancel:BUTTON_ACTION_CLOSE"});
    calls.clear();
    // Without the escape flag the back key is ignored and the dialog stays on top, with its retry
    // button still working.
    auto* sticky = open(false);
    player.Back();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(screen()->GetCurrentDialog(), sticky);
    ASSERT_TRUE(player.Press(sticky, "ButtonPositive"));
    EXPECT_EQ(calls, std::vector<std::string>{"retry:data"});

    // The one-button form.
    calls.clear();
    auto* c = gm()->CreateNoInternetDialog(Record("confirm"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->txtPositiveButton->text, L::LoadKey("_DIALOG_BUTTON_TRY_AGAIN"));
    EXPECT_TRUE(c->CanBeClosedByPhysicalBackBtn());
    ASSERT_TRUE(player.Press(c, "ButtonOK"));
    // This form takes no opening data, so its action receives an empty text.
    EXPECT_EQ(calls, std::vector<std::string>{"confirm:"});
}

TEST_F(DialogFactoryTest, SignInRequiredContentFollowsTheData) {
    struct Case {
        std::string data;
        const char* key;
    };
    // The data is compared whole and with its case: "signinfb" falls through to the same default
    // text as empty data.
    for (const Case& c :
         {Case{"", "_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED_ANDROID"},
          Case{"SignInFB", "_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED_FB"},
          Case{"OnlyInternetRequired", "_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED_IOS"},
          Case{"signinfb", "_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED_ANDROID"}}) {
        auto* d = gm()->CreateNoInternetSignInRequiredDialog(nullptr, Record("no"), c.data, true);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->txtContent->text, L::LoadKey(c.key)) << c.data;
        // If LoadKey gave back the key itself, the content check above could pass without a real
        // text behind it.
        EXPECT_NE(L::LoadKey(c.key), c.key);
        EXPECT_EQ(d->txtTitle->text, L::LoadKey("_DIALOG_CONTENT_NO_INTERNET_SIGN_IN_REQUIRED"));
        // This close text runs the close action, so each round adds one call to the count checked
        // below.
        d->OnCloseClicked(std::string("BUTTON_ACTION_CLOSE"));
    }
    EXPECT_EQ(calls.size(), 4u);  // the negative action is also the close action
}

TEST_F(DialogFactoryTest, ConfirmationReplacesTheLastOneOnlyWhenItIsOnTop) {
    auto* first = gm()->CreateConfirmationDialog("one", "T", "C", Record("ok"), 0);
    ASSERT_NE(first, nullptr);
    // The last argument is the alignment as a TextAnchor number: 0 gives UpperLeft here, and 4
    // gives MiddleCenter in the variants test.
    EXPECT_EQ(first->txtContent->alignment, engine::TextAnchor::UpperLeft);
    EXPECT_FALSE(first->CanBeClosedByPhysicalBackBtn());
    EXPECT_FALSE(first->CanBeClosedIndirectly());
    std::string firstClose;
    first->onCloseEvent.AddListener([&](const std::string& s) { firstClose = s; });

    auto* second = gm()->CreateConfirmationDialog("two", "T2", "C2", Record("ok"), 1);
    // A replaced confirmation is closed with the text "true". That is not the close flag, and none
    // of the recorded actions runs.
    EXPECT_EQ(firstClose, "true");
    EXPECT_EQ(screen()->OpenDialogs(), std::vector<BaseGameDialog*>{second});
    EXPECT_EQ(gm()->dialogConfirmation.get(), second);

    // Covered by another dialog it stays open, is forgotten, and the new one opens on top.
    gm()->CreateYesNoDialog("", "", "", "", "", nullptr, nullptr, false, true, nullptr);
    // The remembered confirmation is no longer on top here, so it is not closed. The stack lists
    // the oldest dialog first: the second confirmation, the yes/no dialog, then this one.
    auto* third = gm()->CreateConfirmationDialog("three", "T3", "C3", Record("ok"), 1);
    ASSERT_EQ(screen()->OpenDialogs().size(), 3u);
    EXPECT_EQ(screen()->OpenDialogs()[0], second);
    EXPECT_EQ(screen()->GetCurrentDialog(), third);

    player.Back();  // not closable by the back key
    EXPECT_EQ(screen()->GetCurrentDialog(), third);
    ASSERT_TRUE(player.Press(third, "ButtonOK"));
    EXPECT_EQ(calls, std::vector<std::string>{"ok:three"});

    // The closed one is still remembered until destroyed; finishing it only forgets it.
    EXPECT_TRUE(gm()->onCloseCurrentDialogConfirmation());
    EXPECT_FALSE(gm()->onCloseCurrentDialogConfirmation());
}

TEST_F(DialogFactoryTest, ConfirmationVariantsShowTheirButtonsAndHeader) {
    // The opening data itself is the switch here: "no_ok_button" hides the OK button, although the
    // same method normally shows it.
    auto* plain = gm()->CreateConfirmationDialog("no_ok_button", "T", "C", nullptr, 1);
    EXPECT_FALSE(Shown(plain, "ButtonOK"));
    EXPECT_FALSE(Shown(plain, "ButtonClose"));

    auto* none = gm()->CreateConfirmationDialogNoButton("", "T", "C", 4);
    EXPECT_FALSE(Shown(none, "ButtonOK"));
    EXPECT_FALSE(Shown(none, "ButtonClose"));
    EXPECT_EQ(none->txtContent->alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_FALSE(none->CanBeClosedIndirectly());

    auto* withClose =
        gm()->CreateConfirmationDialogWithCloseButton("", "T", "C", Record("ok"), Record("close"));
    EXPECT_TRUE(Shown(withClose, "ButtonClose"));
    // The variant with a close button also accepts the back key, which the plain titled form
    // refuses.
    EXPECT_TRUE(withClose->CanBeClosedByPhysicalBackBtn());
    ASSERT_TRUE(player.Press(withClose, "ButtonClose"));
    EXPECT_EQ(calls, std::vector<std::string>{"close:BUTTON_ACTION_CLOSE"});
    EXPECT_EQ(Playing("sfx_close"), 1);

    // The form without a title hides the header. It may also be closed indirectly, unlike the
    // titled forms checked before.
    auto* headless = gm()->CreateConfirmationDialog("", "Only content", false, Record("ok"));
    EXPECT_FALSE(Shown(headless, "Header"));
    EXPECT_EQ(headless->txtContent->text, "Only content");
    EXPECT_TRUE(headless->CanBeClosedIndirectly());
}

TEST_F(DialogFactoryTest, RateUsCountsEvenWithoutAnOpenerAndShowsOnlyRateAndClose) {
    auto* d = gm()->CreateRateUsDialog(Record("rate"), Record("feedback"), Record("close"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(gm()->RateUsCount(), 1);
    EXPECT_TRUE(gm()->HasShowedRateUsDialog);
    // The dialog brings its own opening data to colour the negative button. "Blue" is entry 2 of
    // the sprites and is applied even though that button is hidden.
    EXPECT_EQ(d->dataString, "{\"negativeColor\":\"Blue\"}");
    EXPECT_EQ(d->bgNegativeButton->sprite, d->backgroundSprites[2]);
    EXPECT_FALSE(Shown(d, "ButtonNegative"));
    EXPECT_TRUE(Shown(d, "ButtonPositive"));
    EXPECT_TRUE(Shown(d, "ButtonClose"));
    EXPECT_EQ(d->txtTitle->text, L::LoadKey("_RATE_APP_TITLE"));
    EXPECT_NE(d->txtContent->text.find("Dravik Collection"), std::string::npos);
    EXPECT_TRUE(d->CanBeClosedByPhysicalBackBtn());
    ASSERT_TRUE(player.Press(d, "ButtonPositive"));
    EXPECT_EQ(calls, std::vector<std::string>{"rate:{\"negativeColor\":\"Blue\"}"});

    DropOpener();
    // The count rises even when no dialog can be opened, so this second request makes it 2 while
    // returning null. Callers must expect null from the other create methods below as well.
    EXPECT_EQ(gm()->CreateRateUsDialog(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(gm()->RateUsCount(), 2);
    EXPECT_EQ(gm()->CreateYesNoDialog("", "", "", "", "", nullptr, nullptr, true, true, nullptr),
              nullptr);
    EXPECT_EQ(gm()->CreateConfirmationDialog("", "", "", nullptr, 1), nullptr);
    EXPECT_EQ(gm()->CreateLoadingDialog("", "", nullptr), nullptr);
}

TEST_F(DialogFactoryTest, ButtonBackgroundsComeFromTheOpenDataColourNames) {
    struct Case {
        const char* data;
        int positive;  // expected entry, -1: unchanged
        int negative;
    };
    // Red, Green and Blue stand for entries 0, 1 and 2 of the background sprites. An unknown name,
    // a number instead of a name, an array and text that is not JSON all leave both buttons
    // unchanged, and none of them keeps the dialog from opening.
    for (const Case& c :
         {Case{"{\"positiveColor\":\"Green\"}", 1, -1},
          Case{"{\"positiveColor\":\"Red\",\"negativeColor\":\"Blue\"}", 0, 2},
          Case{"{\"positiveColor\":\"Purple\"}", -1, -1}, Case{"{\"positiveColor\":1}", -1, -1},
          Case{"[\"Green\"]", -1, -1}, Case{"Green", -1, -1}}) {
        SCOPED_TRACE(c.data);
        auto* d =
            gm()->CreateYesNoDialog(c.data, "", "", "", "", nullptr, nullptr, true, true, nullptr);
        ASSERT_NE(d, nullptr);
        auto expect = [&](engine::Image* img, int entry) {
            // The button images have no sprite of their own to begin with, so an unchanged one is
            // null.
            if (entry < 0)
                EXPECT_EQ(img->sprite, nullptr);
            else
                EXPECT_EQ(img->sprite, d->backgroundSprites[entry]);
        };
        expect(d->bgPositiveButton.get(), c.positive);
        expect(d->bgNegativeButton.get(), c.negative);
        d->OnCloseClicked(std::string("NO_SFX"));
    }
    // A colour past a short list shows entry 0.
    auto* d = gm()->CreateYesNoDialog("", "", "", "", "", nullptr, nullptr, true, true, nullptr);
    d->backgroundSprites.resize(1);
    // Blue asks for entry 2 of a list that now has one entry.
    d->UpdateBackground(d->bgPositiveButton.get(), Dialog2Buttons::BackgroundColor::Blue);
    EXPECT_EQ(d->bgPositiveButton->sprite, d->backgroundSprites[0]);
}

TEST_F(DialogFactoryTest, LoadingDialogCancelsSpinsAndAllCanBeClosedAtOnce) {
    auto* d = gm()->CreateLoadingDialog("", "Working", Record("cancel"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtTitle->text, "Working");
    EXPECT_EQ(d->txtButtonDone->text, L::LoadKey("_DIALOG_BUTTON_CANCEL"));
    EXPECT_FALSE(d->CanBeClosedByPhysicalBackBtn());

    // The spinner: frames 0, 1, 2, 0 at 0.2 s intervals from its enabling.
    auto* spinner = player.Find(d, "Spinner")->GetComponent<LoadingEffect>();
    auto* image = spinner->_image.get();
    EXPECT_EQ(image->sprite, spinner->_sprite[0]);
    // The samples fall at 0.1, 0.3, 0.5 and 0.7 s, in the middle of each 0.2 s frame, so small
    // rounding in the time steps cannot change the expected sprite.
    Advance(0.1);
    EXPECT_EQ(image->sprite, spinner->_sprite[0]);
    Advance(0.2);
    EXPECT_EQ(image->sprite, spinner->_sprite[1]);
    Advance(0.2);
    EXPECT_EQ(image->sprite, spinner->_sprite[2]);
    Advance(0.2);
    EXPECT_EQ(image->sprite, spinner->_sprite[0]);

    // Covered, the spinner stops and its image goes off; shown again, it spins visibly.
    auto* cover =
        gm()->CreateYesNoDialog("", "", "", "", "", nullptr, nullptr, true, true, nullptr);
    EXPECT_FALSE(image->enabled());
    cover->OnCloseClicked(std::string("NO_SFX"));
    EXPECT_TRUE(image->enabled());

    d->SetActiveButton(false);
    EXPECT_FALSE(Shown(d, "ButtonCancel"));
    d->SetActiveButton(true);
    ASSERT_TRUE(player.Press(d, "ButtonCancel"));
    // The cancel action receives the text "cancel - " and not just the opening data, which is
    // empty here.
    EXPECT_EQ(calls, std::vector<std::string>{"cancel:cancel - "});
    EXPECT_EQ(Playing("sfx_close"), 1);
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);

    gm()->CreateLoadingDialog("", "a", nullptr);
    gm()->CreateLoadingDialog("DoNotHideParent", "b", nullptr);
    gm()->CreateLoadingDialog("", "c", nullptr);  // hides "b": only the active ones are asked
    // One call can leave dialogs behind: it deals with what is visible at that moment, so of the
    // three only one goes. That brings "b" back into view, and the second call empties the stack.
    gm()->CloseAllLoadingDialogs("test");
    ASSERT_EQ(screen()->OpenDialogs().size(), 2u);
    gm()->CloseAllLoadingDialogs("test");
    EXPECT_EQ(screen()->OpenDialogs().size(), 0u);  // "a" and "b" were both visible
}

TEST_F(DialogFactoryTest, GameServicesNoticeFinishesTheSpinnerAndOpensOnlyFromSettings) {
    auto* loading = gm()->CreateLoadingDialog("", "Signing in", nullptr);
    // The spinner is remembered in a static reference. The next call closes it and clears the
    // reference even though, with false, it opens no notice.
    GameManager::mLoadingDialog = loading;
    gm()->CreateEnableGameCenterDialog(false);
    EXPECT_FALSE(GameManager::mLoadingDialog);
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);

    gm()->CreateEnableGameCenterDialog(true);
    // The open notice is held in a static reference, which is what stops the second request below
    // from stacking another one.
    auto* notice = GameManager::dialogCheckingCallbackGameCenter.get();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->txtTitle->text, L::LoadKey("_SIGN_IN_APPLE_ID"));
    EXPECT_EQ(notice->txtContent->text, L::LoadKey("_NOT_ENABLE_GAMECENTER_ON_DEVICE_SETTINGS"));
    gm()->CreateEnableGameCenterDialog(true);  // remembered: no second notice
    EXPECT_EQ(screen()->OpenDialogs().size(), 1u);
}

TEST_F(DialogFactoryTest, SubscribeDialogUsesTheRememberedOpenerAndValidatesTheAddress) {
    // The factory returns a more general dialog type. The cast gives null if another kind of
    // dialog was opened, which the next line catches.
    auto* d = dynamic_cast<DialogSubscribeNews*>(
        gm()->CreateSubscribeDialog("", Record("subscribe"), Record("close")));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(gm()->DialogSubscribeShownCount(), 1);
    EXPECT_EQ(player.Find(d, "Title")->GetComponent<engine::Text>()->text,
              UnicodeText::ToUpper(L::LoadKey("_SUBSCRIBE_NEWS_TITLE")));
    // Both boxes are ticked first, so that the address is the only thing left that can stop the OK
    // button.
    ASSERT_TRUE(player.Press(d, "PrivacyPolicy1/Box"));
    ASSERT_TRUE(player.Press(d, "PrivacyPolicy2/Box"));
    d->emailInputField->SetText("@example.com");
    ASSERT_TRUE(player.Press(d, "ButtonOK"));
    EXPECT_EQ(d->txtError->text, L::LoadKey("_SUBSCRIBE_NEWS_EMAIL_INVALID"));
    EXPECT_TRUE(calls.empty());
    d->emailInputField->SetText("a@b.c");
    ASSERT_TRUE(player.Press(d, "ButtonOK"));
    // A valid address clears the earlier error and is handed to the action. The dialog stays open
    // after that, until the close button is pressed.
    EXPECT_EQ(d->txtError->text, "");
    EXPECT_EQ(calls, std::vector<std::string>{"subscribe:a@b.c"});
    ASSERT_TRUE(player.Press(d, "ButtonClose"));
    EXPECT_EQ(calls.back(), "close:");
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);

    struct Case {
        const char* email;
        bool valid;
    };
    // An address needs something before the @ and a dot after it: "a.b@c" fails because its only
    // dot stands before the @.
    for (const Case& c :
         {Case{"a@b.c", true}, Case{"@b.c", false}, Case{"ab.c", false}, Case{"a.b@c", false},
          Case{"", false}, Case{"first.last@mail.example", true}})
        EXPECT_EQ(DialogSubscribeNews::IsValidEmail(c.email), c.valid) << c.email;
}

TEST_F(DialogFactoryTest, OpenerRefusesWithoutASwitcherOrALoadedScene) {
    // The capture has to exist before the opener is called, or the message checked below would be
    // missed.
    vh::test::LogCapture log;
    auto* opener = gm()->DIALOG_OPENER();
    // The opener itself survives and only the scene switcher is gone. The opener then returns null
    // and logs the reason instead of failing.
    world().DestroyImmediate(sc());
    EXPECT_EQ(opener->OpenDialog(), nullptr);
    EXPECT_TRUE(log.Contains("sceneController == null"));
}

}  // namespace
