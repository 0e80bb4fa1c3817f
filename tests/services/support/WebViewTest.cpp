// The in-app web view through the frame loop: when a page opens and closes, what it shows, the
// bar drawn over it and what the menus behind it take.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/input/InputSystem.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "framework/GameManager.h"
#include "framework/NetworkManager.h"
#include "platform/sdk/WebViewObject.h"
#include "scenes/SupportTemplate.h"
#include "services/DialogCustomerSupport.h"
#include "tests/services/support/SupportFixture.h"

namespace supporttest {
namespace {

using platform::sdk::WebViewObject;

// Tests run on the frame loop that Step() drives: a call such as Show or a click only asks for a
// change, and the assertions after the next Step see its result. The fixture starts in touch mode
// unless a test sets controller.
class WebViewTest : public SupportWebTest {
protected:
    WebViewObject* view() { return web->webViewObject(); }
    // Looks the object up by name on each call, so the result is null once a test has renamed
    // "EventSystem".
    engine::EventSystem* events() {
        engine::GameObject* obj = world().Find("EventSystem");
        return obj ? obj->GetComponent<engine::EventSystem>() : nullptr;
    }
    // A button of the menu behind, over the whole screen.
    engine::Button* MenuButton(int* clicks) {
        auto* obj = engine::GameObject::Create("MenuButton", screen()->gameObject());
        obj->rect().Stretch();
        obj->AddComponent<engine::Image>();
        auto* b = obj->AddComponent<engine::Button>();
        // The listener keeps the caller's pointer, so the counter has to outlive the last click on
        // this button.
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // One frame is enough in touch mode only. In controller mode the page may still be waiting for
    // a key release, and this would return false.
    bool Shown(const std::string& url) {
        web->Show(url);
        Step();
        return web->isShow();
    }
    // Relies on touch mode too: with a controller the close would still be pending after this
    // single frame.
    void Close() {
        web->CloseWebView();
        Step();
    }
    // The GUI's drawn text commands with this text.
    std::vector<engine::GuiDrawCommand> Drawn(const std::string& text) {
        // The commands are copied out, so a result stays usable after a later Step. The text must
        // match exactly, and an empty result means that nothing with that label was drawn.
        std::vector<engine::GuiDrawCommand> out;
        for (const auto& c : engine::ImmediateGui::drawList())
            if (c.text == text) out.push_back(c);
        return out;
    }
};

TEST_F(WebViewTest, TouchModeOpensOnTheNextFrameAndAnHttpsLinkGoesToTheBrowser) {
    // Only the growth of the list is checked, so links opened before this test do not matter.
    const auto before = engine::Application::openedUrls().size();
    web->Show("https://help.varnhold.example/hc/en/requests/new?name=A B");
    EXPECT_FALSE(web->isShow());
    EXPECT_TRUE(web->waitingOpen());
    // The menus stay touchable while the page is merely waiting to open; they go deaf in the frame
    // that shows it.
    EXPECT_TRUE(web->raycaster()->enabled());
    Step();
    ASSERT_TRUE(web->isShow());
    EXPECT_FALSE(web->waitingOpen());
    // Blanks as "%20"; the browser has the link and the view says so.
    EXPECT_EQ(view()->url(), "https://help.varnhold.example/hc/en/requests/new?name=A%20B");
    const auto opened = engine::Application::openedUrls();
    ASSERT_EQ(opened.size(), before + 1);
    EXPECT_EQ(opened.back(), view()->url());
    EXPECT_TRUE(view()->GetVisibility());
    EXPECT_TRUE(view()->page().openedInBrowser);
    EXPECT_EQ(view()->page().title, "Opened in your browser");
    EXPECT_NE(view()->page().text.find("help.varnhold.example/hc/en/requests/new"),
              std::string::npos);
    // The menus behind are deaf to touches and controller navigation.
    EXPECT_FALSE(web->raycaster()->enabled());
    EXPECT_FALSE(events()->sendNavigationEvents);
    // Opening took the one frame above and loading takes kLoadFrames more, which is why later
    // tests step kLoadFrames + 1 after a Show.
    Step(WebViewObject::kLoadFrames);
    EXPECT_EQ(view()->Progress(), 100);

    // The scheme in any case; not any text that begins with "http".
    Close();
    // The upper-case scheme has to be taken as https, so the view becomes visible just as for the
    // lower-case link.
    EXPECT_TRUE(Shown("HTTPS://help.varnhold.example/hc/"));
    EXPECT_TRUE(view()->GetVisibility());
}

TEST_F(WebViewTest, ControllerModeWaitsForTheSubmitAndCancelReleases) {
    controller = true;
    auto* kb = engine::Keyboard::current();
    // There may be no current keyboard, and the presses below need a device to act on.
    if (!kb) kb = engine::InputSystem::AddKeyboard();
    // "Submit" chose the link: the page waits for its release.
    engine::InputSystem::PressKey(engine::Key::Enter, kb);
    Step();
    web->Show("https://help.varnhold.example/");
    // Several frames with Enter still down show that the wait ends with the release, not after
    // some time.
    Step(5);
    EXPECT_FALSE(web->isShow());
    engine::InputSystem::ReleaseKey(engine::Key::Enter, kb);
    Step();
    ASSERT_TRUE(web->isShow());

    // "X" asks for the close; it waits for a "Cancel" release.
    const engine::Rect x = web->mRectClose;
    // The click alone leaves the page up: it only sets waitingClose, and the frames after it must
    // not close anything.
    ClickGui(x.x + x.width / 2, x.y + x.height / 2);
    Step(5);
    EXPECT_TRUE(web->waitingClose());
    EXPECT_TRUE(web->isShow());
    // The press must not be enough. Only the release a few lines below closes the page, mirroring
    // how Enter opened it.
    engine::InputSystem::PressKey(engine::Key::Escape, kb);
    Step();
    EXPECT_TRUE(web->isShow());
    engine::InputSystem::ReleaseKey(engine::Key::Escape, kb);
    Step();
    EXPECT_FALSE(web->isShow());
}

TEST_F(WebViewTest, PackagedPagesAreCopiedIntoTheDataDirectoryAndDrawnFromThere) {
    ASSERT_TRUE(Shown("Pages/About.html"));
    const auto copy = engine::Files::Data("Pages/About.html");
    EXPECT_EQ(view()->url(), "file://" + copy.string());
    auto packaged =
        engine::Files::ReadText(WebviewManager::StreamingAssetsPath() + "/Pages/About.html");
    // Stops here if the packaged page cannot be read, because two failed reads could compare equal
    // in the next check.
    ASSERT_TRUE(packaged);
    EXPECT_EQ(engine::Files::ReadText(copy), packaged);
    // The address is known as soon as the view opens, but title and text are checked only after
    // the load frames.
    Step(WebViewObject::kLoadFrames);
    EXPECT_EQ(view()->page().title, "About Dravik Collection");
    EXPECT_NE(view()->page().text.find("three save slots"), std::string::npos);
    EXPECT_EQ(view()->page().text.find("font-family"), std::string::npos);  // no style text
    Close();

    // A page in folders that do not exist yet, a blank in its path, and a path that steps in and
    // out of its folder: the normal path is copied, its folders made, the address encoded.
    vh::test::TempDir assets;
    const std::string page = "<html><head><title>Deep page</title></head><body><p>Hi</p></body>";
    ASSERT_TRUE(engine::Files::WriteAtomic(assets / "Help Pages/Deep/My Page.html", page));
    WebviewManager::SetStreamingAssetsPath(assets.path().string());
    // The folder "Other" is never created, so the path has to be reduced by its text: "Other/.."
    // cancels out and "./" drops, which leaves "Help Pages/Deep/My Page.html".
    ASSERT_TRUE(Shown("Help Pages/Other/../Deep/./My Page.html"));
    const auto deep = engine::Files::Data("Help Pages/Deep/My Page.html");
    EXPECT_EQ(engine::Files::ReadText(deep), page);
    std::string encoded = "file://" + deep.string();
    // Encodes every blank of the whole address, including any in the data directory's own path.
    // The loop ends because "%20" contains no blank.
    for (size_t p = encoded.find(' '); p != std::string::npos; p = encoded.find(' '))
        encoded.replace(p, 1, "%20");
    EXPECT_EQ(view()->url(), encoded);
    Step(WebViewObject::kLoadFrames);
    EXPECT_EQ(view()->page().title, "Deep page");
}

TEST_F(WebViewTest, OtherLinksLoadNothingAndTheBarStillCloses) {
    vh::test::TempDir assets;
    ASSERT_TRUE(engine::Files::WriteAtomic(assets / "Pages/a.html", "<p>a</p>"));
    ASSERT_TRUE(engine::Files::WriteAtomic(assets / "outside.html", "<p>out</p>"));
    // The root is the inner "Pages" folder, so outside.html exists on disk but lies one level
    // above what a page path may reach.
    WebviewManager::SetStreamingAssetsPath((assets / "Pages").string());
    // Covers plain http in both cases, a scheme that merely starts like https, other schemes, an
    // absolute path, a missing page and an empty link. "a/../../outside.html" starts inside the
    // root but reduces to "../outside.html".
    const char* links[] = {"http://plain.example/page",
                           "HTTP://plain.example/",
                           "httpx://odd.example/",
                           "javascript:alert(1)",
                           "file:///etc/passwd",
                           "/etc/passwd",
                           "../outside.html",
                           "a/../../outside.html",
                           "missing.html",
                           ""};
    const auto opened = engine::Application::openedUrls().size();
    for (const char* link : links) {
        SCOPED_TRACE(link);
        vh::test::LogCapture log;
        // Shown is true although nothing loads: the bar opens for a refused link as well, so the
        // user always has an "X" to leave by.
        ASSERT_TRUE(Shown(link));  // the bar shows
        // Waits as long as a real load would take, so a page that wrongly started loading would be
        // visible by the checks below.
        Step(WebViewObject::kLoadFrames);
        EXPECT_FALSE(view()->GetVisibility());
        EXPECT_TRUE(view()->url().empty());
        // Each refusal has to leave at least one log line. The capture is made anew for each link,
        // so one link's message cannot stand in for another's.
        EXPECT_FALSE(log.lines().empty());
        EXPECT_FALSE(Drawn("X").empty());
        const engine::Rect x = web->mRectClose;
        ClickGui(x.x + x.width / 2, x.y + x.height / 2);
        Step(2);
        EXPECT_FALSE(web->isShow());
    }
    // Checked once after the loop: none of the links may have been handed to the browser, not even
    // the plain http ones.
    EXPECT_EQ(engine::Application::openedUrls().size(), opened);
    EXPECT_FALSE(engine::Files::Exists(engine::Files::Data("outside.html")));
}

TEST_F(WebViewTest, CloseRunsItsStepsInOrderAndLeavesAFreshHiddenView) {
    int clicks = 0;
    MenuButton(&clicks);
    int closes = 0;
    // The checks inside the action run in the middle of the close, which is the only moment its
    // order can be observed.
    web->Show("https://help.varnhold.example/", [&] {
        ++closes;
        // The close action comes after the sound and before the view goes.
        EXPECT_EQ(Playing("sfx_close"), 1);
        EXPECT_TRUE(web->isShow());
        EXPECT_TRUE(view()->GetVisibility());
        EXPECT_FALSE(web->raycaster()->enabled());
    });
    Step(3);
    WebViewObject* first = view();
    // The Ref turns false once the object is destroyed, while the raw pointer is kept only to
    // compare addresses and must not be followed after the close.
    engine::Ref<WebViewObject> firstRef(first);
    Close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(web->isShow());
    EXPECT_FALSE(firstRef);  // destroyed at the end of the frame
    ASSERT_NE(view(), nullptr);
    EXPECT_NE(view(), first);
    EXPECT_FALSE(view()->GetVisibility());
    EXPECT_TRUE(view()->initialized());
    EXPECT_TRUE(web->raycaster()->enabled());
    EXPECT_TRUE(events()->sendNavigationEvents);
    // Further frames must not run the close action a second time.
    Step(3);
    EXPECT_EQ(closes, 1);

    // With the sound off there is no close sound.
    gm()->SaveSoundSetting(false);
    web->Show("https://help.varnhold.example/");
    Step();
    // The sound of the first close may still be playing, so the count is compared with its value
    // just before this close instead of with zero.
    const int playing = Playing("sfx_close");
    Close();
    EXPECT_EQ(Playing("sfx_close"), playing);
}

// The second Show keeps the view and its history, but the first close action is dropped without
// ever being called.
TEST_F(WebViewTest, ShowWhileShownLoadsInTheSameViewAndReplacesTheCloseAction) {
    int closeA = 0, closeB = 0;
    web->Show("https://a.example/", [&] { ++closeA; });
    Step(WebViewObject::kLoadFrames + 1);
    WebViewObject* same = view();
    web->Show("https://b.example/", [&] { ++closeB; });
    Step(WebViewObject::kLoadFrames + 1);
    EXPECT_EQ(view(), same);
    EXPECT_EQ(view()->history(),
              (std::vector<std::string>{"https://a.example/", "https://b.example/"}));
    EXPECT_TRUE(view()->CanGoBack());
    Close();
    EXPECT_EQ(closeA, 0);
    EXPECT_EQ(closeB, 1);
}

TEST_F(WebViewTest, WithoutAUiInputModuleOnEventSystemNoPageEverOpens) {
    engine::Destroy(web->gameObject());
    Step();
    // The rename has to come before MakeManagers, and so does the log capture, because the lookup
    // by name and its message happen while the managers are made.
    world().Find("EventSystem")->SetName("Events");
    vh::test::LogCapture log;
    MakeManagers();
    EXPECT_FALSE(web->hasUiActions());
    EXPECT_TRUE(log.Contains("no UI input module on \"EventSystem\""));
    web->Show("https://help.varnhold.example/");
    Step(10);
    EXPECT_FALSE(web->isShow());
}

TEST_F(WebViewTest, BarLayoutButtonStatesAndTouchesAt1920x1080) {
    engine::Screen::SetSize(1920, 1080);
    int menuClicks = 0;
    MenuButton(&menuClicks);
    ASSERT_TRUE(Shown("https://a.example/"));
    EXPECT_EQ(web->mRectWebview, (engine::Rect{0, 0, 1920, 1080}));
    // At this size the bar is 97.2 high, 9% of 1080, and the view's top margin is the whole number
    // 97. The three buttons are 121 wide and packed from the right edge: 1920 - 121 = 1799, then
    // 1678, then 1557.
    EXPECT_NEAR(web->mRectTopBar.height, 97.2f, 1e-3);
    EXPECT_EQ(web->mRectTopBar.width, 1920);
    EXPECT_EQ(web->mRectClose.x, 1799);
    EXPECT_EQ(web->mRectClose.width, 121);
    EXPECT_EQ(web->mRectForward.x, 1678);
    EXPECT_EQ(web->mRectBack.x, 1557);
    EXPECT_EQ(web->mRectBack.y, 0);
    EXPECT_EQ(web->mStyleTopBar->fontSize, 45);
    EXPECT_EQ(view()->marginTop(), 97);
    Step(WebViewObject::kLoadFrames);

    // One page: back and forward are off, "X" is on.
    auto alphaOf = [&](const char* label) {
        auto drawn = Drawn(label);
        return drawn.empty() ? -1.0f : drawn.front().textColor.a;
    };
    EXPECT_FLOAT_EQ(alphaOf("<"), 0.5f);
    EXPECT_FLOAT_EQ(alphaOf(">"), 0.5f);
    EXPECT_FLOAT_EQ(alphaOf("X"), 1.0f);
    auto centre = [](const engine::Rect& r) {
        return std::pair{r.x + r.width / 2, r.y + r.height / 2};
    };
    auto [bx, by] = centre(web->mRectBack);
    ClickGui(bx, by);  // off: nothing happens
    Step();
    EXPECT_EQ(view()->url(), "https://a.example/");

    // A second page gives the history something to go back to, which turns "<" on.
    web->Show("https://b.example/");
    Step(WebViewObject::kLoadFrames + 1);
    EXPECT_FLOAT_EQ(alphaOf("<"), 1.0f);
    ClickGui(bx, by);
    Step();
    EXPECT_EQ(view()->url(), "https://a.example/");
    // The address has already changed, but one more frame is stepped before ">" is expected to be
    // drawn as enabled.
    Step();
    EXPECT_FLOAT_EQ(alphaOf(">"), 1.0f);
    auto [fx, fy] = centre(web->mRectForward);
    ClickGui(fx, fy);
    Step();
    EXPECT_EQ(view()->url(), "https://b.example/");

    // The menu behind takes no touch: not on the bar beside the buttons, not on the page.
    ClickGui(200, 40);
    // This point lies on the page, and the one before it on the bar, left of the back button at
    // 1557. MenuButton covers the whole screen, so either touch would count if it got through.
    ClickGui(960, 700);
    Step();
    EXPECT_EQ(menuClicks, 0);
    EXPECT_TRUE(web->isShow());

    auto [xx, xy] = centre(web->mRectClose);
    ClickGui(xx, xy);
    Step(2);
    EXPECT_FALSE(web->isShow());
    Step();
    // The same spot now reaches the menu, so the zero above came from the open page and not from a
    // click that missed.
    ClickGui(960, 700);
    EXPECT_EQ(menuClicks, 1);
}

TEST_F(WebViewTest, TheCustomerSupportDialogDrawsItsButtonOverTheLoadedHelpCentre) {
    engine::Screen::SetSize(1920, 1080);
    auto* dialog = dynamic_cast<DialogCustomerSupport*>(
        gm()->DIALOG_OPENER()->OpenDialog(scenes::CustomerSupportDialog(), ""));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->buttonRect.x, 0);
    EXPECT_EQ(dialog->buttonRect.y, 270);
    EXPECT_NEAR(dialog->buttonRect.width, 4 * 97.2f, 1e-3);
    EXPECT_NEAR(dialog->buttonRect.height, 97.2f, 1e-3);
    EXPECT_EQ(dialog->buttonStyle->fontSize, 45);
    int requests = 0;
    // Counts the requests, so a click on the drawn button can be told from a plain close.
    dialog->createRequestAction = [&] { ++requests; };

    // Offline: the no-internet dialog, whose retry opens the help centre.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    dialog->OnHelpCenterClicked();
    Step();
    EXPECT_FALSE(web->isShow());
    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    dialog->OnHelpCenterClicked();
    Step();
    ASSERT_TRUE(web->isShow());
    EXPECT_EQ(view()->url(), "https://help.varnhold.example/hc/en-us/categories/360001234567");
    EXPECT_TRUE(Drawn("Create Request").empty());  // not before the page has loaded
    Step(WebViewObject::kLoadFrames + 1);
    auto drawn = Drawn("Create Request");
    ASSERT_EQ(drawn.size(), 1u);
    // The button is drawn with its y measured from the other edge of the screen: 1080 - 270 - 97.2
    // = 712.8.
    EXPECT_EQ(drawn[0].rect.y, 1080 - 270 - dialog->buttonRect.height);
    // The point lies inside buttonRect as stored, x from 0 to 388.8 and y from 270 to 367.2. The
    // click both runs the request action and closes the page.
    ClickGui(100, 300);
    Step(2);
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(web->isShow());
}

TEST_F(WebViewTest, ScreenshotsOfTheBarOverTheContactFormAndAPackagedPage) {
    // MenuButton needs a counter, but it is not checked here; the button just fills the screen
    // behind the page.
    int clicks = 0;
    MenuButton(&clicks);
    ASSERT_TRUE(Shown(web->LinkContact()));
    Step(WebViewObject::kLoadFrames + 1);
    Screenshot("webview_contact_form.png");
    Close();
    ASSERT_TRUE(Shown("Pages/About.html"));
    Step(WebViewObject::kLoadFrames + 1);
    Screenshot("webview_packaged_page.png");
}

}  // namespace
}  // namespace supporttest
