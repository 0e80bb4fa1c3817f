/*
 * Drives the dialogs, the toast and the waiting popup through the UI manager, from the call that
 * shows them until they are hidden again. The fixture starts in the main menu, and each test then
 * steps frames, because popup states, fades and toast timers advance only with them. The toast and
 * the waiting popup share the top canvas, so their order among its children is checked along with
 * their contents. The last test removes the templates of both and expects the manager to build
 * simple replacements.
 */
#include "engine/core/Prefab.h"
#include "engine/ui/Image.h"
#include "tests/toolkit/KitFixture.h"
#include "toolkit/MyKGUIDialogs.h"
#include "toolkit/MyKGUIToastNotification.h"
#include "toolkit/MyKGUIWaitingPopup.h"

namespace vh::test {
namespace {

using namespace MyClasses;
using Popup = MyKGUIManager::EPopupID;
using Busy = MyKGUIManager::EWaitingPopupID;

class KitDialogsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        StartMainMenu();
    }
    template <class D>
    D* Open(Popup id) {
        // The cast gives null when the popup shown is of another class. The dialog is ready for
        // clicks only after the two steps.
        auto* d = dynamic_cast<D*>(kit()->ShowPopup(id));
        Step(2);  // up and listening
        return d;
    }
    engine::GameObject* Top() { return kit()->CanvasOnTop(); }
    // The label is the first child of the button's object.
    engine::GameObject* Label(engine::Button* b) { return b->gameObject()->GetChild(0); }
};

TEST_F(KitDialogsTest, AButtonRunsItsActionFirstThenTheDialogClosesAndDropsItsListeners) {
    auto* d = Open<MyKGUIDialogWith2Buttons>(Popup::DialogWith2Buttons);
    ASSERT_TRUE(d && d->mButtonLeft && d->mButtonRight && d->mContent);
    std::vector<std::string> seen;
    d->SetContent("Keep the change?");
    d->SetButtonLeft("Undo", [&] {
        // Records the state at the moment the action runs. The click closes the dialog only
        // afterwards, so the state seen here is still Update, and Exit is seen once Click has
        // returned.
        seen.push_back("left in state " + std::to_string(static_cast<int>(d->State())));
    });
    d->SetButtonRight("Keep", nullptr);
    EXPECT_EQ(d->mContent->text, "Keep the change?");
    EXPECT_EQ(Label(d->mButtonLeft)->GetComponent<engine::Text>()->text, "Undo");
    EXPECT_EQ(Label(d->mButtonRight)->GetComponent<engine::Text>()->text, "Keep");

    ASSERT_TRUE(d->mButtonLeft->Click());
    EXPECT_EQ(seen, std::vector<std::string>{"left in state 4"});  // still in Update
    EXPECT_EQ(d->State(), KitTest::State::Exit);
    // The buttons are kept by reference of their own because the checks below run after the dialog
    // has closed and no longer go through it.
    engine::Ref<engine::Button> left = d->mButtonLeft.get(), right = d->mButtonRight.get();
    ASSERT_TRUE(player.StepUntil([&] { return OpenPopups() == 0; }));
    EXPECT_EQ(left->onClick.listenerCount(), 0u);
    EXPECT_EQ(right->onClick.listenerCount(), 0u);
    EXPECT_FALSE(left->gameObject()->activeInHierarchy());

    // A button without an action only closes; "Dim" closes the dialog without buttons.
    auto* one = Open<MyKGUIDialogWith1Button>(Popup::DialogWith1Button);
    one->SetButton("Close", nullptr);
    ASSERT_TRUE(one->mButton->Click());
    EXPECT_EQ(one->State(), KitTest::State::Exit);
    // This dialog opens while the previous one is still in its exit state, so the wait at the end
    // covers both.
    auto* none = Open<MyKGUIDialogWithoutButtons>(Popup::DialogWithoutButtons);
    ASSERT_TRUE(none->mDim);
    ASSERT_TRUE(none->mDim->Click());
    EXPECT_EQ(none->State(), KitTest::State::Exit);
    ASSERT_TRUE(player.StepUntil([&] { return OpenPopups() == 0; }));
}

TEST_F(KitDialogsTest, AReplacedDialogsListenersDieWithIt) {
    auto* first = Open<MyKGUIDialogWith1Button>(Popup::DialogWith1Button);
    int firstRuns = 0, secondRuns = 0;
    first->SetButton("A", [&] { ++firstRuns; });
    // Taken while the first dialog is still open; `first` is not used again once the second has
    // replaced it.
    engine::Ref<engine::Button> button = first->mButton.get();
    // Shown again before the first closed: the first goes without its exit step.
    auto* second = Open<MyKGUIDialogWith1Button>(Popup::DialogWith1Button);
    second->SetButton("B", [&] { ++secondRuns; });
    EXPECT_EQ(second->mButton.get(), button.get());
    // Both dialogs use the same button object, so a listener left by the first would make this 2
    // and run the action of "A" on the click.
    EXPECT_EQ(button->onClick.listenerCount(), 1u);
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(firstRuns, 0);
    EXPECT_EQ(secondRuns, 1);
}

TEST_F(KitDialogsTest, ToastsCountDownInFrameTimeAndASecondOneRestartsTheCount) {
    struct Case {
        MyKGUIManager::EToastDuration duration;
        double seconds;
    };
    for (const Case c : {Case{MyKGUIManager::EToastDuration::Short, 2},
                         Case{MyKGUIManager::EToastDuration::Long, 5}}) {
        kit()->ShowToastNotification("saved", c.duration);
        auto& toast = kit()->ToastNotification();
        ASSERT_TRUE(toast.Root());
        EXPECT_TRUE(toast.Root()->activeInHierarchy());
        EXPECT_EQ(toast.TextComponent()->text, "saved");
        EXPECT_EQ(toast.AnimatorComponent()->GetCurrentAnimatorStateInfo(0).name, "FadeIn");
        // The two steps bracket the end of the timer. For the short toast that is 1.9 s, still
        // counting, and then 2.05 s, run out.
        Advance(c.seconds - 0.1);
        EXPECT_TRUE(toast.Timer().has_value()) << c.seconds;
        Advance(0.15);
        EXPECT_FALSE(toast.Timer().has_value()) << c.seconds;
        EXPECT_EQ(toast.AnimatorComponent()->GetCurrentAnimatorStateInfo(0).name, "FadeOut");
        Advance(0.5);  // the sample's fade ends hidden
        EXPECT_FALSE(toast.Root()->activeSelf());
        Step(3);  // nothing until the next toast
        EXPECT_FALSE(toast.Root()->activeSelf());
    }

    kit()->ShowToastNotification("first", MyKGUIManager::EToastDuration::Short);
    Advance(1.5);
    // The second toast replaces the 0.5 s still left of the first with a full second of its own.
    // At 0.9 s, when the first would have ended long ago, the timer is still running, and at 1.05
    // s it has run out.
    kit()->ShowToastNotification("second", 1.0f);
    auto& toast = kit()->ToastNotification();
    EXPECT_EQ(toast.TextComponent()->text, "second");
    Advance(0.9);
    EXPECT_TRUE(toast.Timer().has_value());
    Advance(0.15);
    EXPECT_FALSE(toast.Timer().has_value());
    // The toast is drawn above everything on the top canvas.
    EXPECT_EQ(Top()->children().back(), toast.Root());
}

TEST_F(KitDialogsTest, TheWaitingPopupShowsOnlyItsTypeAndSitsJustBelowTheToast) {
    auto& waiting = kit()->WaitingPopup();
    kit()->ShowWaitingPopup(Busy::Search);
    ASSERT_TRUE(waiting.Root());
    EXPECT_TRUE(waiting.Root()->activeInHierarchy());
    engine::GameObject* types = waiting.Root()->Find("Types");
    ASSERT_TRUE(types);
    std::vector<std::string> shown;
    for (auto* t : types->children())
        if (t->activeSelf()) shown.push_back(t->name());
    EXPECT_EQ(shown, std::vector<std::string>{"Search"});
    // An id without a child: every animation hidden, the overlay still up.
    kit()->ShowWaitingPopup(static_cast<Busy>(7));
    for (auto* t : types->children()) EXPECT_FALSE(t->activeSelf()) << t->name();
    EXPECT_TRUE(waiting.Root()->activeSelf());

    engine::GameObject* toast = kit()->ToastNotification().Root();
    ASSERT_TRUE(toast);
    // Moved to the bottom on purpose, so that the place checked below can only come from
    // ShowWaitingPopup.
    waiting.Root()->SetAsFirstSibling();
    kit()->ShowWaitingPopup(Busy::Circle);
    // The last child has index childCount - 1 and is the toast, so this index is the place right
    // below it.
    EXPECT_EQ(waiting.Root()->GetSiblingIndex(), Top()->childCount() - 2);
    EXPECT_EQ(Top()->children().back(), toast);
    // Without a toast the waiting popup goes last.
    world().DestroyImmediate(toast);
    waiting.Root()->SetAsFirstSibling();
    kit()->ShowWaitingPopup(Busy::ThreeDots);
    EXPECT_EQ(Top()->children().back(), waiting.Root());

    kit()->HideWaitingPopup();
    EXPECT_FALSE(waiting.Root()->activeSelf());
}

TEST_F(KitDialogsTest, MissingTemplatesGiveTwoErrorLinesAndTheFallbackStructures) {
    engine::Prefabs::Unregister("Prefabs/KGUI/Specials/WaitingPopup");
    engine::Prefabs::Unregister("Prefabs/KGUI/Specials/ToastNotification");
    // Capturing starts before the scene change, since the lines are logged while the new scene is
    // set up.
    LogCapture log;
    // Gameplay's engine scene has neither special root, nor do the templates any more.
    ShowAndSettle(KitTest::Kit::ESceneID::Gameplay, KitTest::Kit::EPanelID::SplashPanel);
    EXPECT_TRUE(
        log.Contains("[MyKGUIManager] _InitWaitingPopup: missing template "
                     "\"Prefabs/KGUI/Specials/WaitingPopup\""));
    EXPECT_TRUE(
        log.Contains("[MyKGUIManager] _InitWaitingPopup: built a fallback \"WaitingPopup\""));
    EXPECT_TRUE(
        log.Contains("[MyKGUIManager] _InitToastNotification: missing template "
                     "\"Prefabs/KGUI/Specials/ToastNotification\""));
    EXPECT_TRUE(log.Contains(
        "[MyKGUIManager] _InitToastNotification: built a fallback \"ToastNotification\""));

    engine::GameObject* waiting = kit()->WaitingPopup().Root();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->name(), "WaitingPopup");
    EXPECT_EQ(waiting->parent(), Top());
    ASSERT_TRUE(waiting->Find("Dim") && waiting->Find("Dim")->GetComponent<engine::Image>());
    std::vector<std::string> kinds;
    for (auto* t : waiting->Find("Types")->children()) {
        kinds.push_back(t->name());
        // The animations start hidden, so nothing plays until a type is asked for.
        EXPECT_FALSE(t->activeSelf());
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"ThreeDots", "Circle", "Search"}));
    kit()->ShowWaitingPopup(Busy::Circle);
    EXPECT_TRUE(waiting->Find("Types/Circle")->activeSelf());

    // The fallback toast has an animation component without states: it shows at once and is
    // hidden at once when its time is up.
    auto& toast = kit()->ToastNotification();
    ASSERT_TRUE(toast.Root());
    ASSERT_TRUE(toast.Root()->Find("BG/Text"));
    kit()->ShowToastNotification("offline", 0.5f);
    // Without a controller there is no fade to wait for, so the toast is already hidden at 0.55 s,
    // just after its 0.5 s are over.
    EXPECT_FALSE(toast.AnimatorComponent()->hasController());
    EXPECT_EQ(toast.TextComponent(), toast.Root()->Find("BG/Text")->GetComponent<engine::Text>());
    EXPECT_EQ(toast.TextComponent()->text, "offline");
    EXPECT_TRUE(toast.Root()->activeInHierarchy());
    Advance(0.55);
    EXPECT_FALSE(toast.Root()->activeSelf());
    EXPECT_FALSE(toast.Timer().has_value());
}

}  // namespace
}  // namespace vh::test
