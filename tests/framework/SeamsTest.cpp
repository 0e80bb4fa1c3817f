// The framework's seams to the folders above it: installed implementations, its announcements,
// and dialogs that their opener prepares before they wake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "framework/BaseGameDialog.h"
#include "framework/BaseGameScene.h"
#include "framework/DialogOpener.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/Installed.h"
#include "framework/SceneController.h"
#include "tests/support/WorldFixture.h"

namespace {

class Probe {
public:
    virtual ~Probe() = default;
    virtual int Value() = 0;
};
// It is both a component and a Probe, so one object can serve as the implementation handed out and
// as the owner whose life limits it.
class ProbeComponent : public engine::Component, public Probe {
public:
    int Value() override { return 7; }
};

TEST(InstalledTest, AnImplementationLapsesWithItsOwnerAndOnlyItselfClearsIt) {
    engine::World world;
    auto* a = engine::GameObject::Create("A")->AddComponent<ProbeComponent>();
    auto* b = engine::GameObject::Create("B")->AddComponent<ProbeComponent>();
    EXPECT_EQ(Installed<Probe>::Get(), nullptr);
    // The first argument is what Get() returns, the second the owner it lapses with; here both are
    // the same object.
    Installed<Probe>::Set(a, a);
    EXPECT_EQ(Installed<Probe>::Get(), a);
    // Clear takes the caller's own pointer and compares it with the installed one, so a component
    // that was already replaced cannot remove its successor.
    Installed<Probe>::Clear(b);
    EXPECT_EQ(Installed<Probe>::Get(), a) << "another implementation clears nothing";
    // Installing over a, with no Clear in between, simply replaces it; the destruction below
    // therefore hits the current owner.
    Installed<Probe>::Set(b, b);
    // Destroyed at once rather than at the end of a frame, because the next line reads the result
    // without a Step.
    world.DestroyImmediate(b->gameObject());
    EXPECT_EQ(Installed<Probe>::Get(), nullptr) << "the owner is gone";

    struct Free : Probe {
        int Value() override { return 1; }
    } free;  // no owner: installed until cleared
    // With a null owner nothing ends the installation by itself. Clear must run before `free` goes
    // out of scope, or Installed would keep a pointer to a dead local.
    Installed<Probe>::Set(&free, nullptr);
    EXPECT_EQ(Installed<Probe>::Get(), &free);
    Installed<Probe>::Clear(&free);
    EXPECT_EQ(Installed<Probe>::Get(), nullptr);
}

class Screen : public BaseGameScene {};

// Notes whether its opener had prepared it when it woke.
class ProbeDialog : public BaseGameDialog {
public:
    // Written by the opener's callback, while preparedWhenAwake keeps what Awake saw. Two flags
    // are needed because `prepared` alone would also be true if the callback ran too late.
    bool prepared = false;
    bool preparedWhenAwake = false;
    void Awake() override { preparedWhenAwake = prepared; }
};

class WebView : public engine::Component, public IWebView {
public:
    bool shown = false;
    int closes = 0;
    bool isShow() const override { return shown; }
    // Closing also lowers `shown`, which is what lets the next back key pass on to the dialog.
    void CloseWebView() override {
        ++closes;
        shown = false;
    }
    std::string LinkCheckNews() override { return ""; }
};

// A screen with its opener and a scene switcher, as a scene of the app would have them.
class SeamsTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameConfigs::ResetForTesting();
        // Comes after the reset so that the reset cannot undo it.
        GameConfigs::configLoaded = true;
        // Registering only stores the builder; the objects come into being in LoadSceneNow below.
        engine::Scenes::Register("Seams", [](engine::Scene&) {
            engine::GameObject::Create("Switcher")->AddComponent<SceneController>();
            auto* root = engine::GameObject::Create("Canvas");
            root->SetTag("Canvas");
            root->AddComponent<engine::Canvas>();
            root->AddComponent<Screen>();
            root->AddComponent<DialogOpener>();
        });
        world().LoadSceneNow("Seams");
        Step();  // the screen registers one frame after its load
        opener = engine::FindObjectOfType<DialogOpener>();
        // A fatal failure here keeps the test body from running, so the tests use opener and
        // screen() without checking them again.
        ASSERT_NE(opener, nullptr);
        ASSERT_NE(screen(), nullptr);
    }
    void TearDown() override {
        // The event is static and outlives the world, and the listener holds a reference to a
        // test's local vector, so it must go here. Tests that add none pass the initial 0.
        FrameworkEvents::dialogOpened.RemoveListener(listener);
        GameConfigs::ResetForTesting();
        WorldTest::TearDown();
    }
    // Looked up afresh on each call; it needs the SceneController that SetUp's scene creates.
    BaseGameScene* screen() { return SceneController::instance()->CurrentGameScene(); }
    static engine::Prefab Template() {
        return {"Probe", [](engine::GameObject& root) { root.AddComponent<ProbeDialog>(); }};
    }

    DialogOpener* opener = nullptr;
    engine::Event<BaseGameDialog*>::Id listener = 0;
};

TEST_F(SeamsTest, AnOpenerPreparesItsDialogBeforeItWakesAndTheOpeningIsAnnounced) {
    std::vector<BaseGameDialog*> opened;
    listener =
        FrameworkEvents::dialogOpened.AddListener([&](BaseGameDialog* d) { opened.push_back(d); });
    // The callback runs on the finished ProbeDialog before its Awake. Its reference cast would
    // throw on another dialog type, whereas the outer pointer cast gives null and fails the
    // assertion below.
    auto* prepared = dynamic_cast<ProbeDialog*>(opener->OpenDialog(
        Template(), "", [](BaseGameDialog& d) { dynamic_cast<ProbeDialog&>(d).prepared = true; }));
    ASSERT_NE(prepared, nullptr);
    EXPECT_TRUE(prepared->preparedWhenAwake);
    auto* plain = dynamic_cast<ProbeDialog*>(opener->OpenDialog(Template(), ""));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->prepared);
    // Comparing whole lists checks the order as well as the count: one announcement for each
    // opening, with or without a callback.
    EXPECT_EQ(opened, (std::vector<BaseGameDialog*>{prepared, plain}));
    EXPECT_EQ(screen()->GetCurrentDialog(), plain);
}

TEST_F(SeamsTest, TheBackKeyClosesAShownWebViewBeforeTheTopDialog) {
    auto* web = engine::GameObject::Create("Web")->AddComponent<WebView>();
    // The component owns its own installation, so no Clear is needed at the end of the test.
    Installed<IWebView>::Set(web, web);
    auto* dialog = opener->OpenDialog(Template(), "");
    ASSERT_NE(dialog, nullptr);
    web->shown = true;
    // The web view is shown, so it takes this close and the dialog stays current.
    screen()->CloseCurrentDialog(BaseGameDialog::BUTTON_ACTION_CLOSE);
    EXPECT_EQ(web->closes, 1);
    EXPECT_EQ(screen()->GetCurrentDialog(), dialog);
    // CloseWebView has set `shown` to false, so the same call now reaches the dialog and the count
    // of closes stays at 1.
    screen()->CloseCurrentDialog(BaseGameDialog::BUTTON_ACTION_CLOSE);
    EXPECT_EQ(web->closes, 1);
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
}

TEST_F(SeamsTest, TheApplicationSingletonAnnouncesTheAppsOpeningOnce) {
    int opens = 0;
    auto id = FrameworkEvents::appOpened.AddListener([&] { ++opens; });
    engine::GameObject::Create("App")->AddComponent<GameManager>();
    // No Step comes before this check: the announcement is made while the component is being
    // added.
    EXPECT_EQ(opens, 1);
    engine::GameObject::Create("Duplicate")->AddComponent<GameManager>();
    EXPECT_EQ(opens, 1) << "a duplicate announces nothing";
    // The listener refers to the local counter, so it has to be removed before the test returns.
    FrameworkEvents::appOpened.RemoveListener(id);
}

}  // namespace
