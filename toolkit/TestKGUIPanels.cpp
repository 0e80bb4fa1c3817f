/*
 * Implements the kit's sample panels, each of which exercises one feature: popups, timers, text
 * macros, languages, the object pool or debug drawing. A click goes from the button through a
 * small lambda to the panel's own OnClick method, which then usually asks the manager behind Kit()
 * for another panel, popup or scene. Entering needs the Refs that the init step stored, so init
 * has to run first. Work that spans several frames is kept in members, which OnKGUIUpdate advances
 * or displays.
 */
#include "toolkit/TestKGUIPanels.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "framework/MyLocalizationManager.h"
#include "framework/MyUtilities.h"
#include "toolkit/MyPoolManager.h"

namespace MyClasses {

namespace {
using P = MyKGUIManager::EPanelID;
// Callers use the result without a null check, so a manager must exist whenever a panel's handler
// runs.
MyKGUIManager* Kit() {
    return MyKGUIManager::Instance();
}
}  // namespace

// ---------------------------------------------------------------- TestMainHUDPanel

void TestMainHUDPanel::OnClickBack() {
    // With no previous panel in the history the click does nothing.
    if (MyKGUIPanel* previous = Kit()->GetPreviousPanel()) Kit()->ShowPanel(previous->ID());
}

void TestMainHUDPanel::OnClickPopup() {
    Kit()->ShowPopup(MyKGUIManager::EPopupID::CustomPopup);
}

void TestMainHUDPanel::OnClickWaitingPopup() {
    Kit()->ShowWaitingPopup(MyKGUIManager::EWaitingPopupID::Circle);
    // Assigning a new timer replaces a running one, so a second click counts the full five seconds
    // again from that click.
    mTimer = MyTimer(kWaitingSeconds);
}

void TestMainHUDPanel::OnClickToastNotification() {
    Kit()->ShowToastNotification("toast", MyKGUIManager::EToastDuration::Short);
}

void TestMainHUDPanel::OnClickMenu() {
    Kit()->ShowPanel(P::MainMenuPanel);
}

void TestMainHUDPanel::OnKGUIInit() {
    MyKGUIPanel::OnKGUIInit();
    mBack = FindPart<engine::Button>("Back");
    mPopup = FindPart<engine::Button>("Popup");
    mWaitingPopup = FindPart<engine::Button>("WaitingPopup");
    mToastNotification = FindPart<engine::Button>("ToastNotification");
    mMenu = FindPart<engine::Button>("Menu");
}

void TestMainHUDPanel::OnKGUIEnter() {
    MyKGUIPanel::OnKGUIEnter();
    // The lambdas capture nothing; the panel arrives as the argument p, already typed by the
    // template argument. This keeps any pointer to the panel out of the lambdas themselves.
    AddClick<TestMainHUDPanel>(mBack, [](auto& p) { p.OnClickBack(); });
    AddClick<TestMainHUDPanel>(mPopup, [](auto& p) { p.OnClickPopup(); });
    AddClick<TestMainHUDPanel>(mWaitingPopup, [](auto& p) { p.OnClickWaitingPopup(); });
    AddClick<TestMainHUDPanel>(mToastNotification, [](auto& p) { p.OnClickToastNotification(); });
    AddClick<TestMainHUDPanel>(mMenu, [](auto& p) { p.OnClickMenu(); });
}

void TestMainHUDPanel::OnKGUIUpdate(float dt) {
    // An empty optional means that no waiting popup is due to be hidden.
    if (!mTimer) return;
    mTimer->Update(dt);
    if (mTimer->IsDone()) {
        // Clearing the timer makes the hide happen once; later frames return at the check above.
        mTimer.reset();
        Kit()->HideWaitingPopup();
    }
}

void TestMainHUDPanel::OnKGUIExit() {
    MyKGUIPanel::OnKGUIExit();
    // Entry attaches a fresh set of listeners on each visit, so the old set must go or one click
    // could run its handler more than once.
    RemoveListeners();
}

// ---------------------------------------------------------------- TestMainMenuPanel

void TestMainMenuPanel::OnClickTimer() {
    // Together with the down, press and up messages this shows in the log the order in which the
    // "Timer" button's events arrive.
    engine::Log::Info("click");
    Kit()->ShowPanel(P::TimerPanel);
}
void TestMainMenuPanel::OnClickMacro() {
    Kit()->ShowPanel(P::MacroPanel);
}
void TestMainMenuPanel::OnClickLocalization() {
    Kit()->ShowPanel(P::LocalizationPanel);
}
void TestMainMenuPanel::OnClickPool() {
    Kit()->ShowPanel(P::PoolPanel);
}
void TestMainMenuPanel::OnClickDraw() {
    Kit()->ShowPanel(P::DrawPanel);
}

void TestMainMenuPanel::down(engine::PointerEventData&) {
    engine::Log::Info("down");
}
void TestMainMenuPanel::press(engine::PointerEventData&) {
    engine::Log::Info("press");
}
void TestMainMenuPanel::up(engine::PointerEventData&) {
    engine::Log::Info("up");
}

void TestMainMenuPanel::OnKGUIInit() {
    MyKGUIPanel::OnKGUIInit();
    mTimer = FindPart<MyKGUIButton>("Timer");
    mMacro = FindPart<MyKGUIButton>("Macro");
    mLocalization = FindPart<MyKGUIButton>("Localization");
    mPool = FindPart<MyKGUIButton>("Pool");
    mDraw = FindPart<MyKGUIButton>("Draw");
}

void TestMainMenuPanel::OnKGUIEnter() {
    MyKGUIPanel::OnKGUIEnter();
    // Pairs each button with its caption so that one loop can apply the null check and set the
    // text. The array holds plain pointers used only during this call.
    const std::pair<MyKGUIButton*, const char*> labels[] = {{mTimer, "Timer"},
                                                            {mMacro, "Macro"},
                                                            {mLocalization, "Localization"},
                                                            {mPool, "Pool"},
                                                            {mDraw, "Draw"}};
    for (auto& [button, text] : labels)
        if (button) button->SetText(text);
    // The check is needed because the event objects are fetched through mTimer itself; the
    // AddClick calls below only pass the Ref along.
    if (mTimer) {
        AddListener<TestMainMenuPanel>(mTimer, mTimer->OnEventPointerDown(),
                                       [](auto& p, engine::PointerEventData& e) { p.down(e); });
        AddListener<TestMainMenuPanel>(mTimer, mTimer->OnEventPointerPress(),
                                       [](auto& p, engine::PointerEventData& e) { p.press(e); });
        AddListener<TestMainMenuPanel>(mTimer, mTimer->OnEventPointerUp(),
                                       [](auto& p, engine::PointerEventData& e) { p.up(e); });
    }
    AddClick<TestMainMenuPanel>(mTimer, [](auto& p) { p.OnClickTimer(); });
    AddClick<TestMainMenuPanel>(mMacro, [](auto& p) { p.OnClickMacro(); });
    AddClick<TestMainMenuPanel>(mLocalization, [](auto& p) { p.OnClickLocalization(); });
    AddClick<TestMainMenuPanel>(mPool, [](auto& p) { p.OnClickPool(); });
    AddClick<TestMainMenuPanel>(mDraw, [](auto& p) { p.OnClickDraw(); });
}

void TestMainMenuPanel::OnKGUIExit() {
    MyKGUIPanel::OnKGUIExit();
    RemoveListeners();
}

// ---------------------------------------------------------------- TestTimerPanel

void TestTimerPanel::OnClickTimer() {
    Kit()->ShowPanel(P::TimerPanel);
}

// Static, as is ThreadCallback, so both can be handed over as plain functions and neither depends
// on the panel still being alive when it runs.
void TestTimerPanel::ThreadJob() {
    engine::Log::Info("ThreadJob");
}
void TestTimerPanel::ThreadCallback() {
    engine::Log::Info("ThreadCallback");
}

void TestTimerPanel::OnKGUIInit() {
    MyKGUIPanel::OnKGUIInit();
    mText = FindPart<engine::Text>("Text");
}

void TestTimerPanel::OnKGUIEnter() {
    MyKGUIPanel::OnKGUIEnter();
    // The panel object keeps its members between visits, so the timer and both texts are reset
    // before the new run starts.
    mTimer.SetTime(kSeconds);
    mTimerContent.clear();
    mTaskContent.clear();
    // Without a root object there is nothing to carry the coroutine, so that part is skipped; the
    // timer and the worker thread still run.
    if (engine::GameObject* root = Root()) {
        auto* host = root->GetComponent<TestTaskHost>();
        // The host is added on the first entry and found again on later ones, so entries do not
        // pile up components.
        if (!host) host = root->AddComponent<TestTaskHost>();
        // Stops a routine left from an earlier visit. Otherwise, leaving after one second and
        // coming straight back would let the old routine write "coroutine done" about two seconds
        // into the new run.
        host->StopAllCoroutines();
        // A weak pointer lets the panel be destroyed while the routine is still waiting. It
        // requires the panel to be owned by a shared_ptr; otherwise the lock fails and the text is
        // never set.
        std::weak_ptr<MyKGUIBase> weak = weak_from_this();
        host->StartCoroutine([weak]() -> engine::Routine {
            // Locks anew for every write, since the panel may disappear between the first message
            // and the second. The cast is needed because the weak pointer is typed for the base
            // class.
            auto content = [&weak](const char* text) {
                if (auto self = weak.lock())
                    static_cast<TestTimerPanel&>(*self).mTaskContent = text;
            };
            content("coroutine doing");
            // Waits for the same three seconds as mTimer, so the two lines on screen should finish
            // at nearly the same time.
            co_await engine::Seconds(kSeconds);
            content("coroutine done");
        });
    }
    MyUtilities::StartThread(&TestTimerPanel::ThreadJob, &TestTimerPanel::ThreadCallback);
}

void TestTimerPanel::OnKGUIUpdate(float dt) {
    mTimer.Update(dt);
    // Once the timer is done, only the frame that reports IsJustDone() still rewrites the text, so
    // the final value is shown and then stays. The cast drops the fraction: a GetPercent() of
    // 0.456 gives "timer 45%".
    if (!mTimer.IsDone() || mTimer.IsJustDone())
        mTimerContent =
            "timer " + std::to_string(static_cast<int>(mTimer.GetPercent() * 100)) + "%";
    // Both lines are rebuilt on each update, so a message stored by the coroutine appears at the
    // next one.
    if (mText) mText->text = mTimerContent + "\n" + mTaskContent;
}

void TestTimerPanel::OnKGUIExit() {
    MyKGUIPanel::OnKGUIExit();
    RemoveListeners();
}

// ---------------------------------------------------------------- TestMacroPanel

void TestMacroPanel::OnKGUIInit() {
    MyKGUIPanel::OnKGUIInit();
    mText = FindPart<engine::Text>("Text");
}

void TestMacroPanel::OnKGUIEnter() {
    MyKGUIPanel::OnKGUIEnter();
    // The keys are written without braces, because the delimiters are passed separately:
    // "{year_old}" looks up "year_old" and becomes "25". A new macro in kSentence needs an entry
    // here under the same name.
    const std::map<std::string, std::string> values{{"name", kSampleName}, {"year_old", "25"}};
    if (mText) mText->text = MyUtilities::ReplaceTextMacros(kSentence, values, '{', '}');
}

// ---------------------------------------------------------------- TestLocalizationPanel

void TestLocalizationPanel::OnClickVI() {
    MyLocalizationManager::LoadLanguage(ELanguage::vi_VN, EFormat::CSV);
    // Refresh comes second so that it works from the language just loaded; the English handler
    // keeps the same order.
    MyLocalizationManager::Refresh();
}

void TestLocalizationPanel::OnClickEN() {
    MyLocalizationManager::LoadLanguage(ELanguage::en_US, EFormat::CSV);
    MyLocalizationManager::Refresh();
}

void TestLocalizationPanel::OnKGUIInit() {
    MyKGUIPanel::OnKGUIInit();
    mVI = FindPart<engine::Button>("VI");
    mEN = FindPart<engine::Button>("EN");
}

void TestLocalizationPanel::OnKGUIEnter() {
    MyKGUIPanel::OnKGUIEnter();
    // Calls the handler directly, so each visit starts in English whatever was chosen before. Exit
    // restores nothing, so a language picked here stays selected after leaving.
    OnClickEN();
    AddClick<TestLocalizationPanel>(mVI, [](auto& p) { p.OnClickVI(); });
    AddClick<TestLocalizationPanel>(mEN, [](auto& p) { p.OnClickEN(); });
}

void TestLocalizationPanel::OnKGUIExit() {
    MyKGUIPanel::OnKGUIExit();
    RemoveListeners();
}

// ---------------------------------------------------------------- TestPoolPanel

namespace {
// Takes one object from the pool, shows it under the holder and records it in the given list,
// which ReturnToPool later reads. If there is no pool manager or it hands out nothing, the list
// stays unchanged.
void UseFromPool(const char* name, MyPoolManager::EPoolType type, engine::GameObject* holder,
                 std::vector<engine::Ref<engine::GameObject>>& list) {
    MyPoolManager* pools = MyPoolManager::Instance();
    engine::GameObject* obj = pools ? pools->Use(name, type, false) : nullptr;
    if (!obj) return;
    obj->SetActive(true);
    obj->SetParent(holder);
    // The position is set after the parent, so the random offset is measured from the holder:
    // about 200 units to either side and 50 up or down.
    obj->rect().SetLocalPosition({static_cast<float>(engine::Random::Range(-200, 200)),
                                  static_cast<float>(engine::Random::Range(-50, 50)), 0});
    list.emplace_back(obj);
}

void ReturnToPool(std::vector<engine::Ref<engine::GameObject>>& list) {
    if (list.empty()) return;
    // The pointer is copied out first because pop_back destroys the Ref that holds it. After
    // taking A, B and C, three returns give back C, B and A; a further click finds the list empty
    // and does nothing.
    engine::GameObject* obj = list.back().get();
    list.pop_back();
    if (MyPoolManager* pools = MyPoolManager::Instance()) pools->Return(obj);
}
}  // namespace

void TestPoolPanel::OnClickCreateUI() {
    // UI objects and particles are kept in separate lists, so a return button gives back only
    // objects of its own kind.
    UseFromPool(kUITemplate, MyPoolManager::EPoolType::UI, mPools, mListUI);
}
void TestPoolPanel::OnClickReturnUI() {
    ReturnToPool(mListUI);
}
void TestPoolPanel::OnClickCreateParticle() {
    UseFromPool(kParticleTemplate, MyPoolManager::EPoolType::Particle, mPools, mListParticle);
}
void TestPoolPanel::OnClickReturnParticle() {
    ReturnToPool(mListParticle);
}

void TestPoolPanel::OnKGUIInit() {
    MyKGUIPanel::OnKGUIInit();
    // Without a template argument FindPart gives the object itself, used here as the parent of
    // everything taken from the pool.
    mPools = FindPart("Pools");
    mUseUI = FindPart<engine::Button>("UseUI");
    mReturnUI = FindPart<engine::Button>("ReturnUI");
    mUseParticle = FindPart<engine::Button>("UseParticle");
    mReturnParticle = FindPart<engine::Button>("ReturnParticle");
}

void TestPoolPanel::OnKGUIEnter() {
    MyKGUIPanel::OnKGUIEnter();
    AddClick<TestPoolPanel>(mUseUI, [](auto& p) { p.OnClickCreateUI(); });
    AddClick<TestPoolPanel>(mReturnUI, [](auto& p) { p.OnClickReturnUI(); });
    AddClick<TestPoolPanel>(mUseParticle, [](auto& p) { p.OnClickCreateParticle(); });
    AddClick<TestPoolPanel>(mReturnParticle, [](auto& p) { p.OnClickReturnParticle(); });
}

void TestPoolPanel::OnKGUIExit() {
    MyKGUIPanel::OnKGUIExit();
    // Only the listeners are removed. Objects still in use stay in both lists, so the return
    // buttons can give them back on a later visit.
    RemoveListeners();
}

// ---------------------------------------------------------------- TestDrawPanel

void TestDrawPanel::OnKGUIEnter() {
    MyKGUIPanel::OnKGUIEnter();
    constexpr float kSeconds = 100;
    const engine::Color red{1, 0, 0}, darkRed{0.5f, 0, 0}, green{0, 1, 0}, darkGreen{0, 0.5f, 0},
        blue{0, 0, 1}, darkBlue{0, 0, 0.5f};
    // The points and centers below have z = 0, and back is perpendicular to that plane.
    const engine::Vector3 up{0, 1, 0}, right{1, 0, 0}, back{0, 0, -1};
    MyUtilities::DrawDebugLine({0, 0, 0}, {10, 10, 0}, red, kSeconds);
    // This overload takes a direction and a separate length of 10, whereas the call above gives
    // the second point itself.
    MyUtilities::DrawDebugLine({0, 0, 0}, right, 10, darkRed, kSeconds);
    MyUtilities::DrawDebugCircle({0, 0, 0}, back, 10, green, kSeconds);
    MyUtilities::DrawDebugCircle({20, 0, 0}, back, 10, darkGreen, kSeconds);
    MyUtilities::DrawDebugArc({0, 0, 0}, back, up, 60, 20, blue, kSeconds);
    MyUtilities::DrawDebugArc({0, 0, 0}, back, up, 60, 10, darkBlue, kSeconds);
}

// ---------------------------------------------------------------- TestSplashPanel

void TestSplashPanel::OnMainMenu() {
    // Names both scene and panel, so the main menu scene opens with its menu panel.
    Kit()->ShowScene(MyKGUIManager::ESceneID::MainMenu, P::MainMenuPanel);
}

void TestSplashPanel::OnKGUIInit() {
    MyKGUIPanel::OnKGUIInit();
    mMainMenuScene = FindPart<engine::Button>("MainMenuScene");
}

void TestSplashPanel::OnKGUIEnter() {
    MyKGUIPanel::OnKGUIEnter();
    AddClick<TestSplashPanel>(mMainMenuScene, [](auto& p) { p.OnMainMenu(); });
}

void TestSplashPanel::OnKGUIExit() {
    MyKGUIPanel::OnKGUIExit();
    RemoveListeners();
}

}  // namespace MyClasses
