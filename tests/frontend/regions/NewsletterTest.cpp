// The newsletter against the local backend on 127.0.0.1: the sign-up button by age class, the
// offline retry, the agreement boxes and OK, the address typed on the keyboard, the one
// escaping of the path, success closing the dialog, and each failure's text with the dialog
// kept and nothing stored.
#include <gtest/gtest.h>

#include <functional>

#include "backend/AccountManager.h"
#include "engine/input/Key.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/MyLocalizationManager.h"
#include "frontend/DialogSubscribeNews.h"
#include "tests/frontend/regions/RegionsFixture.h"

namespace regionstest {
namespace {

namespace be = vh::servers::backend;
using engine::Key;
using vh::servers::Scripted;

// The tests act through the player driver and then compare three things: the open dialogs, the
// stored pref and the requests the backend received.
class NewsletterTest : public RegionsTest {
protected:
    // Gives null if the button can't be pressed or if another dialog is on top after 0.3 s. The
    // pointer is good only while the dialog lives, so tests that outlast it hold an engine::Ref.
    DialogSubscribeNews* OpenNewsletter() {
        if (!player.Press(menu(), "ButtonSignUp")) return nullptr;
        player.Play(0.3);
        return player.Top<DialogSubscribeNews>();
    }
    // A missing button counts as one that takes no presses.
    bool OkTakesPresses(DialogSubscribeNews* d) {
        return d->okButton && d->okButton->IsInteractable();
    }
    // The keys a player types for `text` (lower-case letters, digits, ".", "@", "-").
    void Type(const std::string& text) {
        for (char c : text) {
            if (c == '@') {
                // "@" is typed as Shift and 2. Shift is released at once, or the characters after
                // it would be typed shifted too.
                player.Hold(Key::LeftShift);
                player.PressKey(Key::Digit2);
                player.Release(Key::LeftShift);
            } else if (c == '.') {
                player.PressKey(Key::Period);
            } else if (c == '-') {
                player.PressKey(Key::Minus);
            } else if (c >= '0' && c <= '9') {
                // 0 is handled apart because the others are counted from Digit1: '7' gives Digit1
                // + 6.
                player.PressKey(c == '0'
                                    ? Key::Digit0
                                    : static_cast<Key>(static_cast<int>(Key::Digit1) + (c - '1')));
            } else {
                // Counts from A, so 'c' gives A + 2. Only lower-case letters may get here, since a
                // capital would give a negative offset and some other key.
                player.PressKey(static_cast<Key>(static_cast<int>(Key::A) + (c - 'a')));
            }
        }
    }
    // Both agreements ticked and `mail` in the field; then OK.
    DialogSubscribeNews* Submit(const std::string& mail) {
        // The text is set directly, without the keyboard, as the tests that use this are about
        // what follows OK. Null means that the dialog didn't open or OK took no press.
        DialogSubscribeNews* d = OpenNewsletter();
        if (!d) return nullptr;
        player.Press(d, "PrivacyPolicy1/Box");
        player.Press(d, "PrivacyPolicy2/Box");
        d->emailInputField->SetText(mail);
        if (!player.Press(d, "ButtonOK")) return nullptr;
        return d;
    }
    // Asks for the key rather than its value, so even a stored 0 would count as something stored.
    bool HideStored() { return engine::Prefs::HasKey("HideSubscribeDialog"); }
};

TEST(NewsletterAddressTest, ValidAddressesAndTheirEscaping) {
    struct Case {
        const char* email;
        bool valid;
    };
    // The check is a loose one: something before an "@" and a "." somewhere after it. "a.b@c"
    // fails because its only dot comes before the "@", while "a@." and a second "@" pass.
    for (const Case& c :
         {Case{"a@b.c", true}, Case{"a.b@c.d", true}, Case{"first.last@mail.example", true},
          Case{"@b.c", false}, Case{"ab.c", false}, Case{"a.b@c", false}, Case{"", false},
          Case{"a@.", true}, Case{"a@b@c.d", true}})
        EXPECT_EQ(DialogSubscribeNews::IsValidEmail(c.email), c.valid) << c.email;

    // The dot is escaped as well, though ordinary URL escaping leaves it alone. A standard routine
    // put in its place would give another path.
    EXPECT_EQ(RegionSubscription::EscapeMail("a.b@c.d"), "a%2Eb%40c%2Ed");
    EXPECT_EQ(RegionSubscription::EscapeMail("x+y_z~1-2@a.b"), "x%2By_z~1-2%40a%2Eb");
    // Escaping works byte by byte: "é" is two bytes in UTF-8 and becomes %C3%A9.
    EXPECT_EQ(RegionSubscription::EscapeMail("é/?@a.b"), "%C3%A9%2F%3F%40a%2Eb");
}

TEST_F(NewsletterTest, TheSignUpButtonFollowsTheAgeClassOnly) {
    auto* region = this->region<RegionSubscription>();
    ASSERT_NE(region, nullptr);
    struct Case {
        int age;
        bool hideAsked;
        bool shown;
    };
    // The row with age 30 and the one with 8 that ask to hide show that the request changes
    // nothing: 30 still sees the button and 8 doesn't. An age of -1 is not treated as under age.
    for (const Case& c : {Case{-1, false, true}, Case{8, false, false}, Case{30, true, true},
                          Case{8, true, false}}) {
        AccountManager::instance()->SetUserAge(c.age);
        AccountManager::instance()->SetHasRequestedToHideSubscribeDialog(c.hideAsked);
        // Called directly after the two setters, so each row sees the button as worked out from
        // its own values.
        region->UpdateSignUpButtonVisibility();
        EXPECT_EQ(player.Shown(menu(), "ButtonSignUp"), c.shown) << c.age << " " << c.hideAsked;
    }
}

TEST_F(NewsletterTest, OfflineTheNoInternetDialogsRetryOpensTheNewsletter) {
    SetOnline(false);
    ASSERT_TRUE(player.Press(menu(), "ButtonSignUp"));
    player.Play(0.3);
    ASSERT_NE(player.Top<Dialog2Buttons>(), nullptr);
    EXPECT_EQ(player.TopTitle(), L("_DIALOG_TITLE_NO_INTERNET"));
    EXPECT_EQ(player.CountOpen<DialogSubscribeNews>(), 0);
    ASSERT_TRUE(player.PressOnTop("ButtonPositive"));  // still offline: asked again
    // Long enough for the pressed dialog to close and the next to open, so the one found below is
    // the repeated question.
    player.Play(0.6);
    ASSERT_NE(player.Top<Dialog2Buttons>(), nullptr);
    EXPECT_EQ(player.CountOpen<DialogSubscribeNews>(), 0);

    SetOnline(true);
    ASSERT_TRUE(player.PressOnTop("ButtonPositive"));
    player.Play(0.6);
    EXPECT_NE(player.Top<DialogSubscribeNews>(), nullptr);
    // The count is 1 after three attempts, so the two made offline didn't count as showing the
    // newsletter.
    EXPECT_EQ(gm()->DialogSubscribeShownCount(), 1);
}

TEST_F(NewsletterTest, OkTakesPressesOnlyWhileBothAgreementsAreTicked) {
    DialogSubscribeNews* d = OpenNewsletter();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(player.TextAt(d, "Title")->text,
              MyLocalizationManager::ApplyTypeText(L("_SUBSCRIBE_NEWS_TITLE"), TypeText::Upper));
    EXPECT_EQ(d->txtEmailPlaceholder->text, L("_SUBSCRIBE_NEWS_EMAIL_PLACEHOLDER"));
    EXPECT_TRUE(player.Shown(d, "InputEmail/Placeholder"));
    EXPECT_EQ(d->emailInputField->keyboardType, engine::InputField::KeyboardType::ASCIICapable);
    EXPECT_FALSE(player.Shown(d, "DoNotShowAgain/Box/Tick"));
    Shot("newsletter_opened.png");
    // A valid address is in the field from here on, so whether OK takes presses depends on the
    // boxes alone.
    d->emailInputField->SetText("a@b.c");

    struct Step {
        const char* box;
        bool ok;
    };
    EXPECT_FALSE(OkTakesPresses(d)) << "at opening";
    EXPECT_FALSE(player.Press(d, "ButtonOK"));
    // Each press toggles a box: 1 on, 2 on, 1 off, 1 on, 2 off. OK is open only after the second
    // and fourth presses, and the run ends with box 1 ticked and box 2 not, as checked below.
    for (const Step& s : {Step{"PrivacyPolicy1", false}, Step{"PrivacyPolicy2", true},
                          Step{"PrivacyPolicy1", false}, Step{"PrivacyPolicy1", true},
                          Step{"PrivacyPolicy2", false}}) {
        ASSERT_TRUE(player.Press(d, std::string(s.box) + "/Box"));
        EXPECT_EQ(OkTakesPresses(d), s.ok) << s.box;
    }
    EXPECT_TRUE(player.Shown(d, "PrivacyPolicy1/Box/Tick"));
    EXPECT_FALSE(player.Shown(d, "PrivacyPolicy2/Box/Tick"));
    EXPECT_EQ(backend->Requests(be::kNewsletter).size(), 0u);

    // The box for not being offered again is stored at each press (and read nowhere).
    ASSERT_TRUE(player.Press(d, "DoNotShowAgain/Box"));
    // The fallback of -1 tells a missing key from a stored 0, which is what the second press has
    // to leave.
    EXPECT_EQ(engine::Prefs::GetInt("HideSubscribeDialog", -1), 1);
    EXPECT_TRUE(player.Shown(d, "DoNotShowAgain/Box/Tick"));
    ASSERT_TRUE(player.Press(d, "DoNotShowAgain/Box"));
    EXPECT_EQ(engine::Prefs::GetInt("HideSubscribeDialog", -1), 0);
}

TEST_F(NewsletterTest, AnInvalidAddressShowsTheErrorAndSendsNothing) {
    DialogSubscribeNews* d = Submit("a.b@c");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtError->text, L("_SUBSCRIBE_NEWS_EMAIL_INVALID"));
    // No spinner opens, so the address is turned down before a request is begun.
    EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
    player.Play(0.3);
    Shot("newsletter_invalid_address.png");
    // Leaves time for a request sent by mistake to reach the backend before the count is read.
    player.Linger(0.2);
    EXPECT_EQ(backend->Requests(be::kNewsletter).size(), 0u);
    EXPECT_EQ(player.Top<DialogSubscribeNews>(), d);
}

TEST_F(NewsletterTest, ATypedAddressIsSentEscapedOnceAndSuccessClosesTheDialog) {
    // Makes the backend accept this address; any other would be refused.
    backend->SetSubscriber("a.b@c.d");
    DialogSubscribeNews* d = OpenNewsletter();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(player.Press(d, "PrivacyPolicy1/Box"));
    ASSERT_TRUE(player.Press(d, "PrivacyPolicy2/Box"));
    // Focused by a click, the field takes the keyboard.
    d->emailInputField->Select();
    d->emailInputField->ActivateInputField();
    std::vector<std::string> changes;
    d->emailInputField->onValueChanged.AddListener(
        [&](const std::string& text) { changes.push_back(text); });
    Type("a.b@c.d");
    EXPECT_EQ(d->emailInputField->text(), "a.b@c.d");
    // One change for each of the seven characters. Holding Shift for the "@" adds none of its own.
    EXPECT_EQ(changes.size(), 7u);
    EXPECT_FALSE(player.Shown(d, "InputEmail/Placeholder"));
    player.PressKey(Key::Enter);  // ends the edit
    EXPECT_FALSE(d->emailInputField->isFocused());

    // The delay keeps the request running long enough for the spinner to be seen. It has to be
    // scripted before OK is pressed.
    backend->Script(be::kNewsletter, Scripted::Delay(0.3));
    ASSERT_TRUE(player.Press(d, "ButtonOK"));
    EXPECT_NE(player.Top<DialogLoading>(), nullptr) << "the spinner while the request runs";
    ASSERT_TRUE(player.WaitUntil([&] { return player.CountOpen<DialogSubscribeNews>() == 0; }));
    auto r = backend->Last(be::kNewsletter);
    ASSERT_TRUE(r);
    // The raw path is compared because a decoded one would hide the escaping. Escaped twice, the
    // dot would arrive as %252E.
    EXPECT_EQ(r->rawPath, "/api/common/mailchimp/subscribed/a%2Eb%40c%2Ed");
    EXPECT_EQ(backend->Requests(be::kNewsletter).size(), 1u);
    player.Play(0.6);
    EXPECT_EQ(player.TopDialog(), nullptr) << "spinner and dialog closed";
    EXPECT_EQ(engine::Prefs::GetInt("HideSubscribeDialog", -1), 1);
}

TEST_F(NewsletterTest, ByKeysAloneTheAddressIsTypedTheBoxesTickedAndSent) {
    backend->SetSubscriber("a.b@c.d");
    DialogSubscribeNews* d = OpenNewsletter();
    ASSERT_NE(d, nullptr);
    // The dialog is destroyed on success. The Ref then turns false, which the wait at the end
    // relies on, while the plain pointer must not be used any more.
    engine::Ref<DialogSubscribeNews> dialog(d);
    player.Play(0.5);
    // Gives the name of the selected object only. The tick boxes are all called "Box", so the name
    // doesn't tell which of them is selected.
    auto selected = [&] {
        auto* es = engine::EventSystem::current();
        auto* obj = es ? es->currentSelectedGameObject() : nullptr;
        return obj ? obj->name() : std::string("<none>");
    };
    EXPECT_EQ(selected(), "Box") << "the first agreement box";
    player.PressKey(Key::UpArrow);
    EXPECT_EQ(selected(), "InputEmail");
    player.PressKey(Key::Enter);
    ASSERT_TRUE(d->emailInputField->isFocused());
    Type("a.b@c.d");
    player.PressKey(Key::Enter);
    EXPECT_FALSE(d->emailInputField->isFocused());
    // From the field: down to the first box and tick it, down to the second and tick it, down past
    // the box for not being offered again, down to OK. That the third box is left unticked is
    // checked below.
    for (Key k :
         {Key::DownArrow, Key::Enter, Key::DownArrow, Key::Enter, Key::DownArrow, Key::DownArrow})
        player.PressKey(k);
    EXPECT_TRUE(d->isPrivacyPolicy1Checked && d->isPrivacyPolicy2Checked);
    EXPECT_FALSE(d->willHideSubscribeDialog);
    EXPECT_EQ(selected(), "ButtonOK");
    player.PressKey(Key::Enter);
    ASSERT_TRUE(player.WaitUntil([&] { return !dialog; }));
    auto r = backend->Last(be::kNewsletter);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rawPath, "/api/common/mailchimp/subscribed/a%2Eb%40c%2Ed");
}

TEST_F(NewsletterTest, EachFailureShowsItsFirstTextAndKeepsTheDialog) {
    // One way to fail: arrange sets up the backend's next answer, and shown is the text the notice
    // must then carry.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string shown;
    };
    // The list refusal scripts nothing, since the address sent is not the backend's subscriber and
    // is refused without help. The malformed reply reports success but its data can't be used, so
    // it shows 102 like a lost connection. The time-out answers one second too late.
    const std::vector<Case> cases{
        {"transport", [&] { backend->Script(be::kNewsletter, Scripted::Drop()); }, "102"},
        {"refusal", [&] { backend->Script(be::kNewsletter, Scripted::Envelope(500, 77, "Bad")); },
         "77"},
        {"list refusal", [] {}, "Resource Not Found"},
        {"malformed reply",
         [&] {
             backend->Script(be::kNewsletter,
                             Scripted::Envelope(200, 0, "Success", R"({"status":"subscribed"})"));
         },
         "102"},
        {"time-out", [&] { backend->Script(be::kNewsletter, Scripted::Delay(kTimeout + 1)); },
         "102"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Requests pile up over the rows, so the count is noted first. Exactly one more afterwards
        // also shows that a failure is not retried by itself.
        const size_t sent = backend->Requests(be::kNewsletter).size();
        DialogSubscribeNews* d = Submit("nobody@example.com");
        ASSERT_NE(d, nullptr);
        engine::Ref<DialogSubscribeNews> dialog(d);
        // The limit lies beyond kTimeout because the time-out row shows its notice only once that
        // time has run out.
        ASSERT_TRUE(player.WaitUntil([&] { return player.Top<DialogConfirmation>() != nullptr; },
                                     kTimeout + 3));
        auto* notice = player.Top<DialogConfirmation>();
        EXPECT_EQ(notice->txtContent->text, c.shown);
        EXPECT_FALSE(notice->header && notice->header->activeSelf()) << "no header";
        EXPECT_EQ(player.CountOpen<DialogLoading>(), 0);
        EXPECT_EQ(backend->Requests(be::kNewsletter).size(), sent + 1);
        // Nothing may be stored in any row, so the key must still be missing after the last one.
        EXPECT_FALSE(HideStored());
        // The newsletter dialog stays for another try.
        ASSERT_TRUE(player.PressOnTop("ButtonOK"));
        player.Play(0.6);
        EXPECT_EQ(player.Top<DialogSubscribeNews>(), dialog.get());
        // Closed by hand, so that the next row's Submit starts from the bare menu.
        ASSERT_TRUE(player.Press(dialog.get(), "ButtonClose"));
        player.Play(0.6);
        ASSERT_EQ(player.TopDialog(), nullptr);
    }
}

}  // namespace
}  // namespace regionstest
