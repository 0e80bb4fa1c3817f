#include "engine/core/Memory.h"
#include "engine/core/Prefab.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Transform.h"
#include "engine/ui/Canvas.h"
#include "tests/toolkit/KitFixture.h"
#include "toolkit/TestKGUIPanels.h"

namespace vh::test {
namespace {

using MyClasses::MyKGUIPanel;
using P = MyClasses::MyKGUIManager::EPanelID;
using S = MyClasses::MyKGUIManager::ESceneID;

class KitManagerTest : public KitTest {};

TEST_F(KitManagerTest, FirstShowSceneRunsTheWholeUnloadAndLoadOnTheShownScene) {
    world().LoadSceneNow(scenes::kitsamples::kGameplayScene);
    int loads = 0;
    world().sceneLoaded.AddListener([&](engine::Scene*, engine::LoadSceneMode) { ++loads; });
    const uint64_t collections = engine::GC::CollectionCount();

    kit()->ShowScene(S::MainMenu, P::MainMenuPanel);
    EXPECT_EQ(kit()->CurrentScene()->ID(), S::MainMenu);
    std::vector<SceneState> trace{CurrentSceneState()};
    for (int i = 0; i < 60 && CurrentSceneState() != SceneState::Update; ++i) {
        Step();
        if (trace.back() != CurrentSceneState()) trace.push_back(CurrentSceneState());
    }
    const std::vector<SceneState> expected{SceneState::Unload,  SceneState::Unloading,
                                           SceneState::Load,    SceneState::Loading,
                                           SceneState::PosLoad, SceneState::Update};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(world().activeScene()->name(), "MainMenu");
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(world().unusedAssetReleases(), 1);
    // The manager survives the load; the collection ran on a worker that the world joins.
    EXPECT_EQ(kit()->gameObject()->scene(), world().persistentScene());
    engine::WorkerThreads::JoinAll();
    EXPECT_EQ(engine::GC::CollectionCount(), collections + 1);

    ASSERT_TRUE(player.StepUntil(
        [&] { return kit()->CurrentPanel() && kit()->CurrentPanel()->State() == State::Update; }));
    EXPECT_EQ(kit()->CurrentPanel()->ID(), P::MainMenuPanel);
    EXPECT_TRUE(kit()->CurrentPanel()->Root()->activeInHierarchy());
    EXPECT_EQ(Hud()->State(), State::Update);
}

TEST_F(KitManagerTest, AnActiveEngineSceneLoadsNothingYetItsPanelsInitialiseAgain) {
    world().LoadSceneNow(scenes::kitsamples::kMainMenuScene);
    engine::Ref<engine::GameObject> sentinel = engine::GameObject::Create("Sentinel");
    int loads = 0;
    world().sceneLoaded.AddListener([&](engine::Scene*, engine::LoadSceneMode) { ++loads; });
    ShowAndSettle(S::MainMenu, P::MainMenuPanel);
    EXPECT_TRUE(sentinel);
    EXPECT_EQ(loads, 0);
    engine::GameObject* root = Panel(P::MainMenuPanel)->Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->parent()->name(), "Panels");
    EXPECT_EQ(root->parent()->parent()->name(), "Canvas");

    // The same scene from the popup's scene buttons goes through Gameplay and back: a real
    // reload, after which the menu panel finds or makes its root again.
    ShowAndSettle(S::Gameplay, P::SplashPanel);
    EXPECT_FALSE(sentinel);
    EXPECT_FALSE(Panel(P::MainMenuPanel)->IsLoaded());
    ShowAndSettle(S::MainMenu, P::MainMenuPanel);
    EXPECT_TRUE(Panel(P::MainMenuPanel)->Root()->activeInHierarchy());
    EXPECT_EQ(loads, 2);
}

// A panel that counts its init steps.
class CountingPanel : public MyKGUIPanel {
public:
    using MyKGUIPanel::MyKGUIPanel;
    void OnKGUIInit() override {
        MyKGUIPanel::OnKGUIInit();
        ++inits;
    }
    int inits = 0;
};

TEST_F(KitManagerTest, PosLoadInitialisesAtMostTwoPanelsAFrame) {
    LogCapture log;  // the extra panels have no templates
    auto* scene = kit()->FindScene(S::MainMenu);
    std::vector<std::shared_ptr<CountingPanel>> extras;
    for (int i = 0; i < 3; ++i) {
        extras.push_back(std::make_shared<CountingPanel>(P::DrawPanel, "Extra" + std::to_string(i),
                                                         true, false, false));
        scene->AddPanel(extras.back());
    }
    world().LoadSceneNow(scenes::kitsamples::kMainMenuScene);
    kit()->ShowScene(S::MainMenu, P::MainMenuPanel);
    auto loaded = [&] {
        int n = 0;
        for (auto& p : scene->ListPanel()) n += p->IsLoaded();
        return n;
    };
    ASSERT_TRUE(player.StepUntil([&] { return CurrentSceneState() == SceneState::PosLoad; }));
    std::vector<int> perFrame;
    while (CurrentSceneState() == SceneState::PosLoad) {
        const int before = loaded();
        Step();
        perFrame.push_back(loaded() - before);
    }
    // The menu panel and Extra0, then Extra1 and Extra2, then the panel and HUD start.
    EXPECT_EQ(perFrame, (std::vector<int>{2, 2, 0}));
    for (auto& e : extras) EXPECT_EQ(e->inits, 1);
    EXPECT_TRUE(log.Contains("missing template \"Prefabs/KGUI/Panels/Extra0\""));
}

TEST_F(KitManagerTest, APanelSwitchGoesThroughExitAndInvisibleBeforeTheNextEnters) {
    StartMainMenu();
    MyKGUIPanel* menu = Panel(P::MainMenuPanel);
    MyKGUIPanel* timer = Panel(P::TimerPanel);
    kit()->ShowPanel(P::MainMenuPanel);  // already current and next: nothing changes
    Step();
    EXPECT_EQ(menu->State(), State::Update);

    kit()->ShowPanel(P::TimerPanel);
    std::vector<std::pair<P, State>> trace;
    for (int i = 0; i < 6; ++i) {
        Step();
        trace.emplace_back(kit()->CurrentPanel()->ID(), kit()->CurrentPanel()->State());
    }
    const std::vector<std::pair<P, State>> expected{
        {P::MainMenuPanel, State::Invisible}, {P::TimerPanel, State::Init},
        {P::TimerPanel, State::Enter},        {P::TimerPanel, State::Visible},
        {P::TimerPanel, State::Update},       {P::TimerPanel, State::Update}};
    EXPECT_EQ(trace, expected);
    EXPECT_FALSE(menu->Root()->activeSelf());
    EXPECT_TRUE(timer->Root()->activeInHierarchy());
    EXPECT_TRUE(menu->IsLoaded());  // its next showing skips the init step
    ASSERT_EQ(kit()->ListPanel().size(), 2u);
    EXPECT_EQ(kit()->ListPanel().back(), timer);

    // Asked for while the timer panel still appears, the menu comes once it is up.
    kit()->ShowPanel(P::MacroPanel);
    kit()->ShowPanel(P::MainMenuPanel);
    ASSERT_TRUE(player.StepUntil(
        [&] { return kit()->CurrentPanel() == menu && menu->State() == State::Update; }));
    EXPECT_FALSE(Panel(P::MacroPanel)->IsLoaded());
}

TEST_F(KitManagerTest, EmptyShowsOnlyTheHudWhichRunsOnItsOwn) {
    world().LoadSceneNow(scenes::kitsamples::kMainMenuScene);
    ShowAndSettle(S::MainMenu, P::Empty);
    EXPECT_EQ(kit()->CurrentPanel(), nullptr);
    ASSERT_TRUE(Hud()->Root());
    EXPECT_TRUE(Hud()->Root()->activeInHierarchy());
    EXPECT_EQ(Hud()->Root()->parent()->parent()->name(), "CanvasOnTop");
    // The menu panel was initialised with the scene (its root made, hidden) but is not shown.
    ASSERT_TRUE(Panel(P::MainMenuPanel)->Root());
    EXPECT_FALSE(Panel(P::MainMenuPanel)->Root()->activeSelf());
    Step(5);
    EXPECT_EQ(Hud()->State(), State::Update);

    // The HUD's menu button brings the first panel in.
    ASSERT_TRUE(Press(Hud(), "Menu"));
    ASSERT_TRUE(player.StepUntil(
        [&] { return kit()->CurrentPanel() && kit()->CurrentPanel()->State() == State::Update; }));
    EXPECT_EQ(kit()->CurrentPanel()->ID(), P::MainMenuPanel);
}

TEST_F(KitManagerTest, TheHistoryHoldsEightAndGoesBackToTheLastOtherPanel) {
    StartMainMenu();
    Kit* k = kit();
    MyKGUIPanel* menu = Panel(P::MainMenuPanel);
    MyKGUIPanel* timer = Panel(P::TimerPanel);
    MyKGUIPanel* macro = Panel(P::MacroPanel);
    ASSERT_EQ(k->ListPanel(), std::vector<MyKGUIPanel*>{menu});  // pushed as it entered
    for (int i = 0; i < 8; ++i) k->RegisterPanel(i == 0 ? macro : timer);
    EXPECT_EQ(k->ListPanel().size(), 8u);
    EXPECT_EQ(k->ListPanel().front(), macro);  // the menu entry, the oldest, went

    struct Case {
        const char* what;
        std::vector<MyKGUIPanel*> history;
        MyKGUIPanel* expected;
        size_t left;
    };
    const std::vector<Case> cases = {
        {"empty history: the current panel", {}, menu, 0},
        {"the newest other panel", {timer, macro, menu}, macro, 1},
        {"only the current panel's entries: one of them", {menu, menu}, menu, 0},
        {"an empty entry is skipped", {timer, nullptr, menu}, timer, 0},
        {"a last entry that is empty: the current panel", {nullptr, menu}, menu, 0},
    };
    for (const Case& c : cases) {
        while (!k->ListPanel().empty()) k->GetPreviousPanel();
        for (auto* p : c.history) k->RegisterPanel(p);
        EXPECT_EQ(k->GetPreviousPanel(), c.expected) << c.what;
        EXPECT_EQ(k->ListPanel().size(), c.left) << c.what;
    }

    // ShowScene for the current kit scene only resets the panels: none becomes current.
    k->ShowScene(S::MainMenu, P::MainMenuPanel);
    Step(5);
    EXPECT_EQ(CurrentSceneState(), SceneState::Update);
    EXPECT_EQ(k->CurrentPanel(), nullptr);
    EXPECT_EQ(k->NextPanel(), menu);
    // With no current panel any entry will do.
    while (!k->ListPanel().empty()) k->GetPreviousPanel();
    k->RegisterPanel(timer);
    k->RegisterPanel(macro);
    EXPECT_EQ(k->GetPreviousPanel(), macro);
}

TEST_F(KitManagerTest, ShowPopupOfAnOpenIdReusesItsRootAndHideAllSkipsFinishedEntries) {
    StartMainMenu();
    auto* first = kit()->ShowPopup(Kit::EPopupID::CustomPopup);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->State(), State::Enter);  // its init ran at once
    engine::Ref<engine::GameObject> root = first->Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->parent()->name(), "Popups");
    Step(3);
    EXPECT_EQ(first->State(), State::Update);

    auto* dialog = kit()->ShowPopup(Kit::EPopupID::DialogWith1Button);
    auto* second = kit()->ShowPopup(Kit::EPopupID::CustomPopup);
    ASSERT_EQ(kit()->ListPopup().size(), 2u);
    EXPECT_EQ(kit()->ListPopup().back().get(), second);
    EXPECT_EQ(second->Root(), root.get());
    EXPECT_EQ(root->GetSiblingIndex(), root->parent()->childCount() - 1);
    Step(3);
    EXPECT_TRUE(root->activeInHierarchy());

    // The dialog finishes and leaves an empty entry; closing all then skips it.
    dynamic_cast<MyClasses::MyKGUIPopup*>(dialog)->Hide();
    ASSERT_TRUE(player.StepUntil([&] { return kit()->ListPopup().front() == nullptr; }));
    kit()->HideAllPopups(false);
    ASSERT_TRUE(player.StepUntil([&] { return OpenPopups() == 0; }));
    EXPECT_EQ(kit()->ListPopup().size(), 2u);
    EXPECT_FALSE(root->activeSelf());
    // A popup object is made for every showing; the root stays for the next one.
    auto* third = kit()->ShowPopup(Kit::EPopupID::CustomPopup);
    EXPECT_EQ(third->Root(), root.get());
    EXPECT_EQ(kit()->ListPopup().size(), 1u);
}

TEST_F(KitManagerTest, BadIdsAndMissingPartsWriteTheirErrorLinesAndChangeNothing) {
    StartMainMenu();
    LogCapture log;
    MyKGUIPanel* menu = Panel(P::MainMenuPanel);

    kit()->ShowScene(S::SplashScreen, P::Empty);   // no such kit scene
    kit()->ShowScene(S::Gameplay, P::TimerPanel);  // a panel Gameplay lacks
    kit()->ShowPanel(P::SplashPanel);              // a panel MainMenu lacks
    Step(3);
    EXPECT_EQ(kit()->CurrentScene()->ID(), S::MainMenu);
    EXPECT_EQ(kit()->NextScene()->ID(), S::MainMenu);
    EXPECT_EQ(kit()->CurrentPanel(), menu);
    EXPECT_EQ(menu->State(), State::Update);

    EXPECT_EQ(kit()->ShowPopup(Kit::EPopupID::Empty), nullptr);
    EXPECT_TRUE(
        log.Contains("[MyKGUIManager] _CreatePopup: there is no popup class for the id Empty"));

    auto secondHud = std::make_shared<MyKGUIPanel>(P::DrawPanel, "OtherHUD", true, false, true);
    kit()->CurrentScene()->AddPanel(secondHud);
    EXPECT_EQ(Hud()->ID(), P::MainHUDPanel);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().back().find("DrawPanel"), std::string::npos);
    EXPECT_TRUE(log.lines().back().ends_with(" because each scene can only have 1 HUD panel"));

    // A template that is missing: an error line naming it; the panel runs without a root.
    engine::Prefabs::Unregister("Prefabs/KGUI/Panels/SplashScreenPanel");
    ShowAndSettle(S::Gameplay, P::SplashPanel);
    EXPECT_TRUE(log.Contains("missing template \"Prefabs/KGUI/Panels/SplashScreenPanel\""));
    EXPECT_EQ(kit()->CurrentPanel()->Root(), nullptr);
}

// "Gameplay" laid out by hand: canvases with a child each, no popup holder.
void BareGameplay(engine::Scene&) {
    for (const char* name : {"Canvas", "CanvasOnTop"}) {
        engine::GameObject* canvas = engine::GameObject::Create(name);
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject::Create("Decor", canvas);
    }
}
void NoCanvases(engine::Scene&) {
    engine::GameObject::Create("Nothing");
}

TEST_F(KitManagerTest, TheKitMakesItsHoldersSortsTheCanvasesAndPlacesItsCamera) {
    engine::Scenes::Register(scenes::kitsamples::kGameplayScene, &BareGameplay);
    world().LoadSceneNow(scenes::kitsamples::kGameplayScene);
    ShowAndSettle(S::Gameplay, P::SplashPanel);
    engine::GameObject* canvas = kit()->Canvas();
    engine::GameObject* top = kit()->CanvasOnTop();
    ASSERT_TRUE(canvas && top);
    EXPECT_EQ(canvas->GetComponent<engine::Canvas>()->sortingOrder, -99);
    EXPECT_EQ(top->GetComponent<engine::Canvas>()->sortingOrder, 99);
    // "Panels" goes first, below the canvas's own children, stretched over it.
    EXPECT_EQ(canvas->GetChild(0)->name(), "Panels");
    EXPECT_EQ(canvas->GetChild(0)->rect().anchorMax, (engine::Vector2{1, 1}));
    kit()->ShowPopup(Kit::EPopupID::CustomPopup);
    EXPECT_EQ(top->children().back()->name(), "Popups");

    engine::GameObject* camera = world().Find("UICamera");
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->rect().localPosition(), (engine::Vector3{0, 1, -10}));
    EXPECT_EQ(kit()->CameraUI(), camera->GetComponent<engine::Camera>());
}

TEST_F(KitManagerTest, MissingCanvasesAreReportedOnceEachAndTheKitGoesOn) {
    engine::Scenes::Register(scenes::kitsamples::kGameplayScene, &NoCanvases);
    LogCapture log;
    world().LoadSceneNow(scenes::kitsamples::kGameplayScene);
    ShowAndSettle(S::Gameplay, P::SplashPanel);
    int canvasLines = 0;
    for (auto& l : log.lines()) canvasLines += l.find("_InitCanvas") != std::string::npos;
    EXPECT_EQ(canvasLines, 2);
    EXPECT_TRUE(log.Contains("there is no object \"Canvas\" in the scene \"Gameplay\""));
    EXPECT_TRUE(log.Contains("there is no object \"CanvasOnTop\" in the scene \"Gameplay\""));
    EXPECT_EQ(kit()->CurrentPanel()->Root(), nullptr);
    EXPECT_EQ(kit()->ShowPopup(Kit::EPopupID::DialogWith1Button)->Root(), nullptr);
    Step(5);  // frames go on
    EXPECT_EQ(CurrentSceneState(), SceneState::Update);
}

TEST_F(KitManagerTest, OnlyTheFirstStarterShowsItsSceneAfterItsDelay) {
    world().LoadSceneNow(scenes::kitsamples::kMainMenuScene);
    auto* first = engine::GameObject::Create("Start1")->AddComponent<MyClasses::MyKGUIStart>();
    first->mDefaultScene = S::MainMenu;
    first->mDefaultPanel = P::TimerPanel;
    first->mDelayTime = 0.5f;
    auto* second = engine::GameObject::Create("Start2")->AddComponent<MyClasses::MyKGUIStart>();
    second->mDefaultScene = S::Gameplay;
    second->mDefaultPanel = P::SplashPanel;
    second->mDelayTime = 0;  // would start on its first frame, but the first starter counts
    Step();
    // The second starter had no delay: it showed its scene on its first frame, and the first
    // one, once its delay is over, shows nothing.
    ASSERT_TRUE(MyClasses::MyKGUIStart::mIsStarted);
    EXPECT_EQ(kit()->NextScene()->ID(), S::Gameplay);
    Advance(1.0);
    EXPECT_EQ(kit()->NextScene()->ID(), S::Gameplay);

    // A later run with only a delayed starter: nothing before the delay, then its scene.
    MyClasses::MyKGUIStart::mIsStarted = false;
    Kit::DestroyInstance();
    RestartWorld();
    world().LoadSceneNow(scenes::kitsamples::kMainMenuScene);
    auto* delayed = engine::GameObject::Create("Start")->AddComponent<MyClasses::MyKGUIStart>();
    delayed->mDefaultScene = S::MainMenu;
    delayed->mDefaultPanel = P::TimerPanel;
    delayed->mDelayTime = 0.5f;
    auto* late = engine::GameObject::Create("Late")->AddComponent<MyClasses::MyKGUIStart>();
    late->mDefaultScene = S::Gameplay;
    late->mDefaultPanel = P::SplashPanel;
    late->mDelayTime = 1.0f;
    Advance(0.45);
    EXPECT_FALSE(MyClasses::MyKGUIStart::mIsStarted);
    Advance(0.1);
    ASSERT_TRUE(MyClasses::MyKGUIStart::mIsStarted);
    Advance(1.0);
    EXPECT_EQ(kit()->NextScene()->ID(), S::MainMenu);
    ASSERT_TRUE(player.StepUntil(
        [&] { return kit()->CurrentPanel() && kit()->CurrentPanel()->State() == State::Update; }));
    EXPECT_EQ(kit()->CurrentPanel()->ID(), P::TimerPanel);
}

}  // namespace
}  // namespace vh::test
