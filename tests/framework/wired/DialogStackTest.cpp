/*
 * Checks the stack of dialogs that a screen keeps. Opening puts a dialog on top, over the dark
 * overlay, and closing brings back the one below, while visibility, foreground state and key
 * navigation follow the top. A closed dialog leaves the stack at once but its object lives on for
 * the closing animation, so the tests use Advance to let time pass. Close texts are flags joined
 * by commas: NO_SFX mutes the sound and BUTTON_ACTION_CLOSE runs the close action. The later tests
 * cover delayed actions, scene loading, canvas size and the forced-update dialog.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/io/Device.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectLayout.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/DialogOpener.h"
#include "frontend/ChooseGameScene.h"
#include "input/ControlNavigationHandler.h"
#include "scenes/DialogTemplates.h"
#include "services/WebviewManager.h"
#include "tests/framework/wired/FrameworkFixture.h"

using scenes::DialogTemplates;

namespace {

class DialogStackTest : public vh::test::FrameworkTest {
protected:
    // Goes through the scene's opener, so the result is null when the opener refuses. The data
    // becomes the dialog's opening data, where texts such as "NO_SFX" and "DoNotHideParent" take
    // effect.
    BaseGameDialog* Open(const std::string& data = "",
                         engine::Prefab tpl = DialogTemplates::TwoButtons()) {
        return gm()->DIALOG_OPENER()->OpenDialog(tpl, data);
    }
    // Looked up on each call, because a scene change replaces the screen and its overlay.
    engine::GameObject* Overlay() { return screen()->overlayImg->gameObject(); }
};

TEST_F(DialogStackTest, OpenedDialogJoinsTheStackOverTheOverlay) {
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(screen()->IsLoaded());
    EXPECT_TRUE(screen()->IsForeground());
    EXPECT_FALSE(Overlay()->activeSelf());

    BaseGameDialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(screen()->GetCurrentDialog(), d);
    EXPECT_EQ(d->gameObject()->parent(), screen()->gameObject());
    // A screen with a dialog over it is still loaded but no longer in the foreground.
    EXPECT_FALSE(screen()->IsForeground());
    EXPECT_TRUE(d->IsForeground());
    EXPECT_EQ(ControlNavigationHandler::Instance()->currentState.get(), d->gameObject());
    // Opening switches the on-screen controls off and plays the opening sound.
    EXPECT_FALSE(TouchControlManager::CanShowControl());
    EXPECT_EQ(Playing("sfx_open"), 1);

    // The overlay sits right under the dialog and fades to 0.85 black; the dialog scales up.
    EXPECT_TRUE(Overlay()->activeSelf());
    EXPECT_EQ(Overlay()->GetSiblingIndex() + 1, d->gameObject()->GetSiblingIndex());
    // No time has passed yet, so the opening animation stands at its start, at zero scale.
    EXPECT_EQ(d->gameObject()->rect().localScale.x, 0);
    Advance(0.4);
    // Two alphas work together: the fade brings the renderer's alpha to 1, and the colour's own
    // alpha supplies the 0.85, so 1 x 0.85 gives the final darkness.
    EXPECT_NEAR(screen()->overlayImg->canvasRenderer().GetAlpha(), 1.0f, 1e-4);
    EXPECT_NEAR(screen()->overlayImg->color.a, 0.85f, 1e-6);
    EXPECT_TRUE(screen()->overlayImg->raycastTarget);
    EXPECT_NEAR(d->gameObject()->rect().localScale.x, 1.0f, 1e-4);
}

TEST_F(DialogStackTest, PointerClicksReachTheTopDialogOnceScaledUpAndNotTheScreenBelow) {
    // A button of the screen itself, under where the dialog's buttons open.
    auto* sceneButtonObj = engine::GameObject::Create("SceneButton", screen()->gameObject());
    // Nearly fills the 1280 x 720 screen, so a click at the centre or on the dialog's button would
    // reach this one if nothing above took it.
    sceneButtonObj->rect().sizeDelta = {1200, 700};
    sceneButtonObj->AddComponent<engine::Image>();
    int sceneClicks = 0;
    sceneButtonObj->AddComponent<engine::Button>()->onClick.AddListener([&] { ++sceneClicks; });
    auto* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    const engine::Vector2 centre{640, 360};
    // Proves first that the button reacts when nothing covers it, otherwise the unchanged counts
    // below would mean nothing.
    events->Click(centre);
    EXPECT_EQ(sceneClicks, 1);

    int yes = 0;
    auto* d = gm()->CreateYesNoDialog(
        "", "T", "C", "Yes", "No", [&](const std::string&) { ++yes; }, nullptr, true, true,
        nullptr);
    ASSERT_NE(d, nullptr);
    engine::GameObject* positive = player.Find(d, "ButtonPositive");
    // Still at zero scale: the press lands on the overlay, which takes it.
    events->Click(centre);
    EXPECT_EQ(sceneClicks, 1);
    EXPECT_EQ(yes, 0);

    Advance(0.3);
    // The rectangle is read after the dialog has scaled up, so that its centre is where the
    // full-size button really is.
    const engine::Vector2 onButton = engine::RectLayout::ScreenRect(*positive).center();
    // Click returns the object that took the press, which shows that the dialog's button was hit
    // and not just that its action ran.
    EXPECT_EQ(events->Click(onButton), positive);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(sceneClicks, 1);
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);

    // Closed, the overlay lets presses through again.
    Advance(0.6);
    events->Click(centre);
    EXPECT_EQ(sceneClicks, 2);
}

TEST_F(DialogStackTest, NoSfxOpenDataOpensSilently) {
    Open("NO_SFX");
    EXPECT_EQ(Playing("sfx_open"), 0);
    gm()->SaveSoundSetting(false);
    // The opening data is empty this time, so the saved sound setting alone accounts for the
    // silence.
    Open("");
    EXPECT_EQ(Playing("sfx_open"), 0);
}

TEST_F(DialogStackTest, OnlyTheExactDoNotHideParentKeepsTheDialogBelowVisible) {
    struct Case {
        const char* data;
        bool lowerVisible;
    };
    // The opening data must equal "DoNotHideParent" as a whole. Joined with NO_SFX it no longer
    // counts, unlike the close texts, where flags may be combined.
    for (const Case& c : {Case{"DoNotHideParent", true}, Case{"xDoNotHideParent", false},
                          Case{"DoNotHideParent,NO_SFX", false}, Case{"", false}}) {
        SCOPED_TRACE(c.data);
        BaseGameDialog* lower = Open();
        BaseGameDialog* upper = Open(c.data);
        EXPECT_EQ(lower->gameObject()->activeSelf(), c.lowerVisible);
        // Staying visible does not keep a dialog in the foreground, which belongs to the top one
        // alone.
        EXPECT_FALSE(lower->IsForeground());
        EXPECT_TRUE(upper->IsForeground());
        screen()->CloseAllDialog("");
        // Lets the closing animations end, so that no leftover objects reach the next case.
        Advance(0.6);
    }
}

TEST_F(DialogStackTest, ClosingTheTopOfThreeBringsTheMiddleBack) {
    BaseGameDialog* a = Open();
    BaseGameDialog* b = Open();
    auto* c = dynamic_cast<Dialog2Buttons*>(Open());
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    Advance(0.3);

    // The reference turns false once the object is destroyed, which the raw pointer cannot show.
    engine::Ref<BaseGameDialog> closed(c);
    std::vector<std::string> closes;
    c->onCloseEvent.AddListener([&](const std::string& d) { closes.push_back(d); });
    ASSERT_TRUE(player.Press(c, "ButtonNegative"));
    // The negative button mutes the usual closing sound because it plays its own, "sfx_cancel".
    EXPECT_EQ(closes, std::vector<std::string>{"NO_SFX,BUTTON_ACTION_NEGATIVE"});
    EXPECT_EQ(Playing("sfx_cancel"), 1);

    EXPECT_EQ(screen()->GetCurrentDialog(), b);
    EXPECT_TRUE(b->gameObject()->activeSelf());
    EXPECT_TRUE(b->IsForeground());
    // Only the next dialog comes back, and the lowest stays hidden beneath it.
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(ControlNavigationHandler::Instance()->currentState.get(), b->gameObject());
    // Overlay under the middle one; the closing one above it all, playing "Close".
    EXPECT_EQ(Overlay()->GetSiblingIndex() + 1, b->gameObject()->GetSiblingIndex());
    EXPECT_GT(c->gameObject()->GetSiblingIndex(), b->gameObject()->GetSiblingIndex());
    EXPECT_TRUE(
        c->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Close"));

    // The closed object still exists after 0.45 s and is gone after 0.55 s, so the checks on its
    // order and animation above must come before this wait.
    Advance(0.45);
    EXPECT_TRUE(closed);
    Advance(0.1);
    EXPECT_FALSE(closed);
    EXPECT_EQ(screen()->OpenDialogs(), (std::vector<BaseGameDialog*>{a, b}));

    // A close asked of a dialog that is not the top is ignored.
    screen()->CloseDialog(a, "");
    EXPECT_EQ(screen()->OpenDialogs().size(), 2u);

    // The two are closed from the top down, because a request for a dialog below the top is
    // ignored.
    screen()->CloseDialog(b, "");
    screen()->CloseDialog(a, "");
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
    EXPECT_TRUE(screen()->IsForeground());
    Advance(0.2);
    EXPECT_NEAR(screen()->overlayImg->canvasRenderer().GetAlpha(), 0.0f, 1e-4);
    // Besides fading out, the overlay must stop taking presses, or it would block the screen while
    // invisible.
    EXPECT_FALSE(screen()->overlayImg->raycastTarget);
}

// The dialog that comes back is shown before it becomes the navigation state, so it gets its
// default button again (before, navigation found none on the hidden dialog and cleared the
// selection); with keys in use the frame marks that button.
TEST_F(DialogStackTest, TheDialogBroughtBackGetsItsDefaultButtonAndTheFrame) {
    auto* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    BaseGameDialog* below = Open();
    Advance(0.4);
    const auto buttons = below->gameObject()->GetComponentsInChildren<engine::Button>(false);
    ASSERT_FALSE(buttons.empty());
    engine::GameObject* first = buttons[0]->gameObject();
    // The first button found under the dialog is the one selected by default.
    EXPECT_EQ(events->currentSelectedGameObject(), first);

    engine::InputSystem::AddKeyboard();
    // One key press puts the keyboard in use, which the frame needs in order to show. It is
    // released again so that no held key moves the selection later.
    engine::InputSystem::PressKey(engine::Key::DownArrow);
    engine::InputSystem::ReleaseKey(engine::Key::DownArrow);
    BaseGameDialog* above = Open();
    Advance(0.4);
    // Opening a dialog on top moves the selection away, so finding it on the same button later
    // proves that it was restored.
    EXPECT_NE(events->currentSelectedGameObject(), first);
    screen()->CloseCurrentDialog(BaseGameDialog::BUTTON_ACTION_CLOSE);
    ASSERT_EQ(screen()->GetCurrentDialog(), below);
    (void)above;
    Advance(0.4);
    EXPECT_EQ(events->currentSelectedGameObject(), first);
    auto* nav = ControlNavigationHandler::Instance();
    ASSERT_TRUE(nav->highLightObject);
    EXPECT_TRUE(nav->highLightObject->activeInHierarchy());
    // The frame is attached to the button it marks, so it moves and hides along with that button.
    EXPECT_EQ(nav->highLightObject->parent(), first);
    EXPECT_EQ(nav->highLightObject->childCount(), 4) << "the frame's four bars";
}

TEST_F(DialogStackTest, CloseAllRaisesEachCloseOnceAndCloseActionOnlyForTheCloseFlag) {
    for (const char* data : {"", "BUTTON_ACTION_CLOSE", "BUTTON_ACTION_CLOSE,NO_SFX"}) {
        SCOPED_TRACE(data);
        int closeEvents = 0, closeActions = 0;
        std::vector<BaseGameDialog*> open = {Open(), Open(), Open()};
        open[0]->SetCanBeClosedIndirectly(false);  // not consulted by the plain close-all
        for (auto* d : open) {
            d->onCloseEvent.AddListener([&](const std::string&) { ++closeEvents; });
            d->closeAction = [&](const std::string&) { ++closeActions; };
        }
        Advance(0.3);
        screen()->CloseAllDialog(data);
        // The expected results come from a search within the text, since a flag also counts when
        // it is joined with another.
        const bool flagged = std::string(data).find("BUTTON_ACTION_CLOSE") != std::string::npos;
        const bool silent = std::string(data).find("NO_SFX") != std::string::npos;
        EXPECT_EQ(closeEvents, 3);
        // The close event is raised for each of the three dialogs in every case, but the close
        // action needs the flag. The sound needs the flag too and is muted by NO_SFX.
        EXPECT_EQ(closeActions, flagged ? 3 : 0);
        EXPECT_EQ(Playing("sfx_close"), flagged && !silent ? 3 : 0);
        EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
        EXPECT_TRUE(screen()->IsForeground());
        // Besides the animations, this wait lets the closing sounds end, so that the next case
        // counts from zero.
        Advance(0.6);
    }
}

TEST_F(DialogStackTest, CloseAllFromTheTopKeepsDialogsThatMayNotBeClosedIndirectly) {
    BaseGameDialog* bottom = Open();
    BaseGameDialog* kept = Open();
    kept->SetCanBeClosedIndirectly(false);
    BaseGameDialog* middle = Open();
    auto* top = dynamic_cast<Dialog2Buttons*>(Open());
    int topCloses = 0;
    top->onCloseEvent.AddListener([&](const std::string&) { ++topCloses; });
    top->SetCanBeClosedIndirectly(false);  // the given top closes whatever its flag
    Advance(0.3);

    ASSERT_TRUE(
        player.Press(top, "ButtonClose"));  // forceCloseAllDialogsWhenClose is on by default
    EXPECT_EQ(topCloses, 1);
    EXPECT_EQ(Playing("sfx_close"), 1);
    // The bottom and middle dialogs go together with the top. The protected one is left alone on
    // the stack and becomes the visible foreground dialog, although it was hidden between them.
    EXPECT_EQ(screen()->OpenDialogs(), std::vector<BaseGameDialog*>{kept});
    EXPECT_TRUE(kept->gameObject()->activeSelf());
    EXPECT_TRUE(kept->IsForeground());
    EXPECT_LT(Overlay()->GetSiblingIndex(), kept->gameObject()->GetSiblingIndex());
    // The kept dialog is the last child, which puts it above the closing ones that are still
    // animating.
    EXPECT_EQ(kept->gameObject()->GetSiblingIndex() + 1, screen()->gameObject()->childCount());
    // The references are taken before any time passes, while the closed objects still exist, so
    // that they can show the destruction afterwards.
    engine::Ref<BaseGameDialog> b(bottom), m(middle);
    Advance(0.6);
    EXPECT_FALSE(b);
    EXPECT_FALSE(m);

    // Not the top: only the sound plays.
    screen()->CloseAllDialog(bottom, "");
    EXPECT_EQ(screen()->OpenDialogs().size(), 1u);
}

TEST_F(DialogStackTest, CloseTextsJoinWithCommasAndCloseActionRunsWithoutSoundUnderNoSfx) {
    auto* d = Open();
    std::string got;
    int actions = 0;
    d->onCloseEvent.AddListener([&](const std::string& data) { got = data; });
    d->closeAction = [&](const std::string&) { ++actions; };
    // The list form joins its entries with a comma into one text, and both flags still take
    // effect: the action runs and the sound is muted.
    d->OnCloseClicked(std::vector<std::string>{"BUTTON_ACTION_CLOSE", "NO_SFX"});
    EXPECT_EQ(got, "BUTTON_ACTION_CLOSE,NO_SFX");
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(Playing("sfx_close"), 0);

    // ClosePreviousDialogs (or the data flag) closes every dialog.
    Open();
    auto* last = Open();
    // There are two ways to close the whole stack from one dialog: this field, or the text
    // CLOSE_PREVIOUS_DIALOGS passed below.
    last->ClosePreviousDialogs = true;
    last->OnCloseClicked(std::string(""));
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
    Open();
    Open()->OnCloseClicked(std::string("CLOSE_PREVIOUS_DIALOGS"));
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
}

TEST_F(DialogStackTest, BackKeyClosesTheWebViewFirstAndSkipsANonClosableTop) {
    auto* web = engine::GameObject::Create("Web")->AddComponent<WebviewManager>();
    BaseGameDialog* lower = Open();
    int popActions = 0;
    lower->onClosePopDialogAction = [&](engine::GameObject* scene) {
        EXPECT_EQ(scene, screen()->gameObject());
        ++popActions;
    };
    auto* loading = gm()->CreateLoadingDialog("", "wait", nullptr);  // not back-closable
    ASSERT_NE(loading, nullptr);
    GameManager::mLoadingDialog = loading;

    web->Show("https://help.varnhold.example/");
    // One press of the back key deals with the web view alone, and both dialogs stay open behind
    // it.
    player.Back();
    EXPECT_FALSE(web->isShow());
    EXPECT_EQ(screen()->OpenDialogs().size(), 2u);

    // The loading dialog on top refuses the back key. The press ends there: the dialog below is
    // not closed and the spinner stays remembered.
    player.Back();
    EXPECT_EQ(screen()->GetCurrentDialog(), loading);
    EXPECT_TRUE(GameManager::mLoadingDialog);

    // With a back-closable top: its pop action, its close, and the remembered spinner ends.
    loading->SetCanBeClosedByPhysicalBackBtn(true);
    auto* top = Open();
    std::string closeData;
    top->onCloseEvent.AddListener([&](const std::string& d) { closeData = d; });
    player.Back();
    EXPECT_EQ(closeData, "BUTTON_ACTION_CLOSE");
    EXPECT_FALSE(GameManager::mLoadingDialog);
    // One press removed two dialogs, the top one and the remembered loading dialog beneath it.
    EXPECT_EQ(screen()->OpenDialogs(), std::vector<BaseGameDialog*>{lower});
    // The pop action belongs to the lower dialog and runs only when that dialog itself is closed
    // by the back key, as the next press does.
    EXPECT_EQ(popActions, 0);
    player.Back();
    EXPECT_EQ(popActions, 1);
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
}

TEST_F(DialogStackTest, DelayedActionsRunOnlyWhileTheirDialogStaysActive) {
    BaseGameDialog* lower = Open();
    int lowerRuns = 0, screenRuns = 0;
    lower->CallActionDelay([&] { ++lowerRuns; }, 0.5f);
    screen()->CallActionDelay([&] { ++screenRuns; }, 0.5f);
    // A null action is accepted and has no effect.
    screen()->CallActionDelay(nullptr, 0.1f);
    // Hiding the dialog happens while its 0.5 s delay is still running, and the action is then
    // dropped. The screen stays active, so its own action runs.
    Open();  // hides the lower one
    Advance(1.0);
    EXPECT_EQ(lowerRuns, 0);
    EXPECT_EQ(screenRuns, 1);
}

TEST_F(DialogStackTest, DialogsAskedForBeforeTheSceneLoadedOpenRightAfterIt) {
    struct Record {
        // Starts as a made-up non-null value that is never followed, so a null afterwards proves
        // that the opener really was asked and refused.
        BaseGameDialog* fromOpener = reinterpret_cast<BaseGameDialog*>(1);
        std::vector<engine::Ref<Dialog2Buttons>> direct;
    };
    // Static, so that the scene builder and the load listener can reach it without captures, and
    // reset below so that a repeated run starts afresh.
    static Record record;
    record = {};
    engine::Scenes::Register("PreserveScene", [](engine::Scene&) {
        auto* s = scenes::BuildScreenCanvas<vh::test::FixtureScreen>();
        s->onLoadEvent.AddListener([](const std::string&) {
            // The opener refuses while the scene loads; dialogs opened directly wait.
            record.fromOpener = GameManager::instance()->DIALOG_OPENER()->OpenDialog(
                DialogTemplates::TwoButtons(), "x");
            for (const char* data : {"first", "second"}) {
                // Creating the object and calling OnOpen by hand bypasses the opener and its
                // refusal. These are the dialogs that wait until the scene has loaded.
                auto* obj = engine::Instantiate(DialogTemplates::TwoButtons());
                auto* d = obj->GetComponent<Dialog2Buttons>();
                record.direct.emplace_back(d);
                d->OnOpen(data);
            }
        });
    });
    sc()->ChangeScene("PreserveScene");
    Advance(1.0);
    EXPECT_EQ(record.fromOpener, nullptr);
    ASSERT_EQ(record.direct.size(), 2u);
    auto open = screen()->OpenDialogs();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0], record.direct[0].get());
    EXPECT_EQ(open[1], record.direct[1].get());
    EXPECT_EQ(record.direct[0]->dataString, "first");
    EXPECT_EQ(record.direct[1]->dataString, "second");
    // The waiting dialogs open in the order they were asked for, so the second ends on top and
    // hides the first.
    EXPECT_FALSE(record.direct[0]->gameObject()->activeSelf());
    EXPECT_EQ(screen()->PreservedDialogCount(), 0u);
}

TEST_F(DialogStackTest, WithoutACanvasADialogIsNotStacked) {
    engine::Scenes::Register("NoCanvas", [](engine::Scene&) {
        auto* s = scenes::BuildScreenCanvas<vh::test::FixtureScreen>();
        // Only the name of the canvas object changes here, and sceneCanvas() then gives null, so
        // the code depends on that name.
        s->gameObject()->SetName("Screen");
    });
    sc()->ChangeScene("NoCanvas");
    Advance(1.0);
    ASSERT_NE(screen(), nullptr);
    BaseGameDialog* d = Open();
    // The dialog is still created and returned, so a non-null result does not prove that it joined
    // the stack.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
    EXPECT_EQ(screen()->sceneCanvas(), nullptr);
}

TEST_F(DialogStackTest, UiScreenSizeFollowsTheScalerMode) {
    // 1280 x 720 reference, match 0.5 on a 1920 x 1080 screen.
    engine::Screen::SetSize(1920, 1080);
    // 1920 / 1280 and 1080 / 720 are both 1.5, so width and height agree and the result is the
    // reference size.
    auto size = screen()->GetUIScreenSize();
    EXPECT_NEAR(size.x, 1280, 1e-3);
    EXPECT_NEAR(size.y, 720, 1e-3);
    engine::Screen::SetSize(1000, 1000);
    size = screen()->GetUIScreenSize();
    // Matching the width of a square screen would give 1280 on each side, and matching the height
    // would give 720. A match of 0.5 takes the point halfway, 1280 - 280 = 1000, while a geometric
    // mean would give 960.
    EXPECT_NEAR(size.x, 1280 + 0.5f * (720 - 1280), 1e-3);
    EXPECT_NEAR(size.y, 1280 + 0.5f * (720 - 1280), 1e-3);
    auto* scaler = screen()->GetComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 2;
    size = screen()->GetUIScreenSize();
    EXPECT_NEAR(size.x, 2000, 1e-3);
    // The screen size is shared by the whole process, and other tests count on 1280 x 720 for
    // their click positions.
    engine::Screen::SetSize(1280, 720);
}

// ---- the forced-update dialog of the chooser and the main menu

class ForcedUpdateTest : public DialogStackTest {
protected:
    void SetUp() override {
        // Must run first, because it sets up the scene switcher that is used right below.
        DialogStackTest::SetUp();
        engine::Scenes::Register(
            "Chooser", [](engine::Scene&) { scenes::BuildScreenCanvas<ChooseGameScene>(); });
        sc()->ChangeScene("Chooser");
        Advance(1.0);
        // Gives null if the scene change has not finished or another screen is current, which the
        // test checks before using it.
        chooser = dynamic_cast<ChooseGameScene*>(screen());
    }
    ChooseGameScene* chooser = nullptr;
};

TEST_F(ForcedUpdateTest, FlaggedNewVersionOpensAStickyDialogThatOpensOnlyStoreLinks) {
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(gm()->ChooseGameScene(), chooser);
    Step(3);
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);

    // The dialog is driven by stored preferences, which the running screen picks up: no call opens
    // it, and it appears within two steps of setting the flag.
    engine::Prefs::SetInt("IS_NEW_VERSION_AVAILABLE", 1);
    engine::Prefs::SetString("KEY_URL_NEW_VERSION", "javascript:alert(1)");
    Step(2);
    auto* dialog = dynamic_cast<DialogConfirmation*>(screen()->GetCurrentDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(chooser->dialogForceUpdateNewVersion.get(), dialog);
    EXPECT_EQ(dialog->txtTitle->text, MyLocalizationManager::LoadKey("_FORCED_UPDATE_HEADER"));
    EXPECT_EQ(dialog->txtPositiveButton->text,
              MyLocalizationManager::LoadKey("_FORCED_UPDATE_BUTTON"));
    EXPECT_NE(dialog->txtContent->text.find("\nDravik Collection"), std::string::npos);
    EXPECT_EQ(dialog->txtContent->alignment, engine::TextAnchor::UpperCenter);
    EXPECT_FALSE(dialog->CanBeClosedByPhysicalBackBtn());
    EXPECT_FALSE(dialog->CanBeClosedIndirectly());
    // The flag is still set, so only the remembered open dialog prevents another one from opening
    // on each step.
    Step(5);
    EXPECT_EQ(screen()->OpenDialogs().size(), 1u);  // one at a time

    // A link that is neither https nor market is not opened; the dialog comes back.
    ASSERT_TRUE(player.Press(dialog, "ButtonOK"));
    EXPECT_TRUE(engine::Application::openedUrls().empty());
    // The press closes the dialog even when the link is refused. Because the flag is still set, a
    // new dialog follows, which keeps the update from being skipped.
    Step(2);
    auto* again = dynamic_cast<DialogConfirmation*>(screen()->GetCurrentDialog());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, dialog);

    // The link is changed while the dialog is already open, and the press still uses the new one,
    // so the preference is read at the press and not at opening.
    engine::Prefs::SetString("KEY_URL_NEW_VERSION", "market://details?id=net.varnhold.dravik");
    ASSERT_TRUE(player.Press(again, "ButtonOK"));
    EXPECT_EQ(engine::Application::openedUrls(),
              std::vector<std::string>{"market://details?id=net.varnhold.dravik"});
    Step(2);
    // The scheme is matched without regard to case, so an upper-case HTTPS link is opened.
    engine::Prefs::SetString("KEY_URL_NEW_VERSION", "HTTPS://store.varnhold.example/dravik");
    ASSERT_TRUE(player.Press(screen()->GetCurrentDialog(), "ButtonOK"));
    // Counts the market link and this one. The refused link from the first press never reached the
    // list.
    EXPECT_EQ(engine::Application::openedUrls().size(), 2u);

    // While it is open the back key quits the app instead of closing it.
    Step(2);
    // Clearing the flag does not close the dialog that is already open, and the back key still
    // quits, so that behaviour follows the dialog and not the flag.
    engine::Prefs::SetInt("IS_NEW_VERSION_AVAILABLE", 0);
    ASSERT_NE(screen()->GetCurrentDialog(), nullptr);
    player.Back();
    EXPECT_EQ(engine::Application::quitCount(), 1);
    EXPECT_NE(screen()->GetCurrentDialog(), nullptr);
}

}  // namespace
