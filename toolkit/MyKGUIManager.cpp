/*
 * Drives the UI as state machines advanced from Update: requests mainly record a target pointer or
 * a state, and the per-frame steps then run the hooks of scenes, panels and popups. A scene change
 * goes through unload, asset clean-up, engine scene load and panel set-up before its first panel
 * starts. mCurrentScene and mCurrentPanel say what is being stepped, while mNextScene and
 * mNextPanel say what was asked for; a difference between them is what triggers a change. The
 * scene table is filled in Awake and owns the scenes, so the raw scene pointers stay valid as long
 * as that table is left alone.
 */
#include "toolkit/MyKGUIManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "engine/input/InputDevice.h"
#include "engine/ui/Canvas.h"
#include "framework/MyUtilities.h"
#include "toolkit/MyKGUIBase.h"
#include "toolkit/MyKGUIDialogs.h"
#include "toolkit/MyKGUIToastNotification.h"
#include "toolkit/MyKGUIWaitingPopup.h"
#include "toolkit/TestKGUIPanels.h"
#include "toolkit/TestKGUIPopups.h"

namespace MyClasses {

namespace {
using EBaseState = MyKGUIManager::EBaseState;
using ESceneState = MyKGUIManager::ESceneState;

// Whether the primary pointer (the first touch, else the mouse's left button) went down in
// this frame, and where.
std::optional<engine::Vector2> PrimaryPointerDown() {
    // A touchscreen that exists but was not pressed in this frame does not end the search; the
    // mouse is still asked.
    if (auto* touch = engine::Touchscreen::current(); touch && touch->press().wasPressedThisFrame())
        return touch->position().ReadValue();
    if (auto* mouse = engine::Mouse::current(); mouse && mouse->leftButton().wasPressedThisFrame())
        return mouse->position().ReadValue();
    return std::nullopt;
}

// Gives an empty string when there is no world or no active scene, so callers can compare and log
// without a null check.
std::string ActiveSceneName() {
    auto* w = engine::World::Current();
    return w && w->activeScene() ? w->activeScene()->name() : std::string();
}
}  // namespace

// A function-local static is built on first use, and that is thread-safe, so the lock is ready
// even if Instance() is called while other globals are still being initialised.
std::mutex& MyKGUIManager::mSingletonLock() {
    static std::mutex lock;
    return lock;
}

// Defined here because the header only forward-declares the types held in unique_ptr members;
// creating and destroying those members needs the complete types included above.
MyKGUIManager::MyKGUIManager() = default;
MyKGUIManager::~MyKGUIManager() = default;

// The instance is tested once without the lock for the common case and again under it, so that two
// callers who both saw none do not each create an object. Returns null when the object cannot be
// created.
MyKGUIManager* MyKGUIManager::Instance() {
    if (!mInstance) {
        std::lock_guard lock(mSingletonLock());
        if (!mInstance) {
            engine::GameObject* obj = engine::GameObject::Create(kObjectName);
            if (!obj) return nullptr;
            // Awake runs at once and registers the instance.
            auto* manager = obj->AddComponent<MyKGUIManager>();
            // Covers the case where Awake has not registered the new component by the time
            // AddComponent returns.
            if (!mInstance) mInstance = manager;
        }
    }
    return mInstance.get();
}

// After this, the next Instance() call builds a new manager object.
void MyKGUIManager::DestroyInstance() {
    mInstance.reset();
}

void MyKGUIManager::Awake() {
    // Set before the rest of Awake: Instance() holds its non-recursive lock while Awake runs, so
    // code called from below may use Instance() only because the first, unlocked test already
    // succeeds. An instance that is already registered is kept.
    if (!mInstance) mInstance = this;
    engine::DontDestroyOnLoad(gameObject());
    _InitScene();
    mCurrentWaitingPopup = std::make_unique<MyKGUIWaitingPopup>();
    mCurrentToastNotification = std::make_unique<MyKGUIToastNotification>();
}

// Builds the fixed table that FindScene searches. Only MainMenu and Gameplay are entered, so
// ShowScene with SplashScreen or Empty finds nothing and returns without effect. A new panel needs
// an entry here as well as its enum value, or ShowPanel and ShowScene will not find it.
void MyKGUIManager::_InitScene() {
    using P = EPanelID;
    auto mainMenu = std::make_unique<MyKGUIScene>(ESceneID::MainMenu, "MainMenu");
    mainMenu->AddPanel(
        std::make_shared<TestMainHUDPanel>(P::MainHUDPanel, "MainHUDPanel", true, false, true));
    mainMenu->AddPanel(
        std::make_shared<TestMainMenuPanel>(P::MainMenuPanel, "MainMenuPanel", true, true, false));
    mainMenu->AddPanel(
        std::make_shared<TestTimerPanel>(P::TimerPanel, "TimerPanel", false, false, false));
    mainMenu->AddPanel(
        std::make_shared<TestMacroPanel>(P::MacroPanel, "MacroPanel", false, false, false));
    mainMenu->AddPanel(std::make_shared<TestLocalizationPanel>(
        P::LocalizationPanel, "LocalizationPanel", false, false, false));
    mainMenu->AddPanel(
        std::make_shared<TestPoolPanel>(P::PoolPanel, "PoolPanel", false, false, false));
    mainMenu->AddPanel(
        std::make_shared<TestDrawPanel>(P::DrawPanel, "DrawPanel", false, false, false));
    mListScene.push_back(std::move(mainMenu));

    auto gameplay = std::make_unique<MyKGUIScene>(ESceneID::Gameplay, "Gameplay");
    // The name given here, "SplashScreenPanel", differs from the "SplashPanel" that ToString
    // returns for the same id, so the two are not interchangeable.
    gameplay->AddPanel(std::make_shared<TestSplashPanel>(P::SplashPanel, "SplashScreenPanel", false,
                                                         false, false));
    mListScene.push_back(std::move(gameplay));
}

MyKGUIScene* MyKGUIManager::FindScene(ESceneID id) const {
    for (auto& s : mListScene)
        if (s->ID() == id) return s.get();
    return nullptr;
}

// ---------------------------------------------------------------- requests

void MyKGUIManager::ShowScene(ESceneID sceneId, EPanelID panelId) {
    MyKGUIScene* scene = FindScene(sceneId);
    if (!scene) return;
    MyKGUIPanel* panel = nullptr;
    if (panelId != EPanelID::Empty) {
        panel = scene->FindPanel(panelId);
        // An id the scene lacks changes nothing, the scene included.
        if (!panel) return;
    }
    if (!mCurrentScene) {
        // The first showing runs the whole unload-and-load sequence on the scene itself.
        mCurrentScene = scene;
        mCurrentScene->SetState(ESceneState::Unload);
    }
    // Only the target changes here. A running scene notices it in its Update state, while a
    // request made during Unload or Unloading is picked up when Unloading ends; with several
    // requests before that point, the last one wins.
    mNextScene = scene;
    // The old panel gets no exit steps; its root goes with its engine scene.
    mCurrentPanel = nullptr;
    mNextPanel = panel;
}

// With no current panel the new one starts at once. Otherwise only mNextPanel changes, and the
// current panel leaves when _UpdatePanel finds it in its Update state, so a panel that is still
// entering finishes that first. Ignored without a current scene or for an id the scene lacks.
void MyKGUIManager::ShowPanel(EPanelID panelId) {
    if (!mCurrentScene) return;
    MyKGUIPanel* panel = mCurrentScene->FindPanel(panelId);
    if (!panel) return;
    if (!mCurrentPanel) {
        mCurrentPanel = panel;
        mCurrentPanel->SetState(EBaseState::Init);
    }
    mNextPanel = panel;
}

// Drops the oldest entries first so that the history holds at most LIMIT_STACK_PANEL after the
// push: with 8 entries, the first goes and the new one becomes the eighth.
void MyKGUIManager::RegisterPanel(MyKGUIPanel* panel) {
    while (static_cast<int>(mListPanel.size()) >= LIMIT_STACK_PANEL)
        mListPanel.erase(mListPanel.begin());
    mListPanel.push_back(panel);
}

// Consumes the history as it searches. With the history MainMenu, Timer, Timer and Timer as the
// current panel, both Timer entries are popped and skipped, then MainMenu is popped and returned,
// leaving the history empty. If no other panel turns up, the result is the last one popped, or the
// current panel when the history was empty from the start.
MyKGUIPanel* MyKGUIManager::GetPreviousPanel() {
    if (mListPanel.empty()) return mCurrentPanel;
    MyKGUIPanel* last = nullptr;
    while (!mListPanel.empty()) {
        last = mListPanel.back();
        mListPanel.pop_back();
        if (last && (!mCurrentPanel || last->ID() != mCurrentPanel->ID())) return last;
    }
    return last ? last : mCurrentPanel;
}

// Maps an id to its class; a new popup id needs a case here, otherwise it is logged and ShowPopup
// returns null.
std::shared_ptr<MyKGUIPopup> MyKGUIManager::_CreatePopup(EPopupID id) {
    switch (id) {
        case EPopupID::DialogWithoutButtons:
            return std::make_shared<MyKGUIDialogWithoutButtons>(id, "DialogWithoutButtonsPopup");
        case EPopupID::DialogWith1Button:
            return std::make_shared<MyKGUIDialogWith1Button>(id, "DialogWith1ButtonPopup");
        case EPopupID::DialogWith2Buttons:
            return std::make_shared<MyKGUIDialogWith2Buttons>(id, "DialogWith2ButtonsPopup");
        case EPopupID::CustomPopup:
            return std::make_shared<TestCustomPopup>(id, "CustomPopup");
        default:
            break;
    }
    engine::Log::Error("[MyKGUIManager] _CreatePopup: there is no popup class for the id " +
                       ToString(id));
    return nullptr;
}

MyKGUIPopup* MyKGUIManager::ShowPopup(EPopupID id) {
    std::shared_ptr<MyKGUIPopup> popup = _CreatePopup(id);
    if (!popup) return nullptr;
    // A popup of the same id is replaced without exit steps; the new one reuses its root.
    for (size_t i = mListPopup.size(); i-- > 0;)
        if (!mListPopup[i] || mListPopup[i]->ID() == popup->ID())
            mListPopup.erase(mListPopup.begin() + static_cast<std::ptrdiff_t>(i));
    // The init step runs right here rather than in the next frame, so the popup's parts exist when
    // the caller configures it. It stops at Enter, which leaves the caller time to set texts and
    // actions before OnKGUIEnter runs in a later Update pass.
    popup->SetState(EBaseState::Init);
    _UpdatePopup(popup, 0);
    if (engine::GameObject* root = popup->Root()) root->SetAsLastSibling();
    mListPopup.push_back(popup);
    return popup.get();
}

// Only marks the popups. Their exit hooks run in the following popup steps, and each entry is
// emptied once OnKGUIInvisible reports true.
void MyKGUIManager::HideAllPopups(bool isHideWaitingPopup) {
    for (auto& p : mListPopup)
        if (p) p->SetState(EBaseState::Exit);
    if (isHideWaitingPopup) HideWaitingPopup();
}

void MyKGUIManager::ShowWaitingPopup(EWaitingPopupID id) {
    // Repeated on each call so that the overlay has a root even before a kit scene has loaded, and
    // so that its place among its siblings is restored.
    _InitWaitingPopup();
    mCurrentWaitingPopup->Show(id);
}

void MyKGUIManager::HideWaitingPopup() {
    mCurrentWaitingPopup->Hide();
}

void MyKGUIManager::ShowToastNotification(const std::string& text, EToastDuration duration) {
    // The enum holds milliseconds and the overload takes seconds: Short, 2000, becomes 2.0.
    ShowToastNotification(text, static_cast<float>(static_cast<int>(duration)) / 1000.0f);
}

void MyKGUIManager::ShowToastNotification(const std::string& text, float seconds) {
    _InitToastNotification();
    mCurrentToastNotification->Toast(text, seconds);
}

// ---------------------------------------------------------------- per frame

void MyKGUIManager::Update() {
    const float dt = static_cast<float>(engine::Time::deltaTime());
    _UpdateTouch();
    // Runs before the panel steps so that a panel or HUD started by PosLoad gets its first step in
    // the same frame, and so that popups cleared by Unload are gone before the list is copied
    // below.
    _UpdateScene();
    _UpdatePanel(dt);
    _UpdateHUDPanel(dt);
    // Popups shown or dropped by a handler during this pass wait for the next one.
    const auto popups = mListPopup;
    for (const auto& entry : popups) {
        if (!entry) continue;
        if (!_UpdatePopup(entry, dt)) {
            // Searched again by pointer because a handler may have changed the list during the
            // pass. The entry is emptied, not erased; ShowPopup removes empty entries later, and a
            // scene unload clears the whole list. The copy above keeps the popup object alive
            // until the pass ends.
            auto it = std::find(mListPopup.begin(), mListPopup.end(), entry);
            if (it != mListPopup.end()) it->reset();
        }
    }
    mCurrentToastNotification->Update(dt);
}

void MyKGUIManager::_UpdateTouch() {
    auto down = PrimaryPointerDown();
    // The last touch point keeps its old value when there is no press or when the current panel
    // does not ask for the effect.
    if (!down || !mCurrentPanel || !mCurrentPanel->IsEnableTouchFX()) return;
    // The kit only finds where the press landed; it draws nothing there.
    if (mCameraUI) mLastTouchPoint = mCameraUI->ScreenToWorldPoint({down->x, down->y, 0});
}

// Advances at most one state per frame. A full change runs Unload, Unloading, Load, Loading,
// PosLoad, Update, and stays in Unloading and Loading until their asynchronous operations are
// done. The scene pointer is taken once at the top because Unloading replaces mCurrentScene.
void MyKGUIManager::_UpdateScene() {
    MyKGUIScene* scene = mCurrentScene;
    if (!scene) return;
    switch (scene->State()) {
        case ESceneState::Idle:
            break;
        case ESceneState::Unload: {
            // ShowScene clears mCurrentPanel, so this applies only when ShowPanel or a load that
            // was still running has set a panel since. The result of OnKGUIInvisible is not waited
            // for here, unlike in a normal panel change.
            if (mCurrentPanel && mCurrentPanel->IsLoaded()) {
                mCurrentPanel->OnKGUIExit();
                mCurrentPanel->OnKGUIInvisible();
            }
            if (MyKGUIPanel* hud = scene->HUDPanel(); hud && hud->IsLoaded()) {
                hud->OnKGUIExit();
                hud->OnKGUIInvisible();
                // Until its scene is up again the HUD gets no updates on a root that may go.
                hud->SetState(EBaseState::Invisible);
            }
            // Panels are told that their roots are going while the scene still lists them; the
            // history and the popups are then dropped, the popups without exit hooks.
            for (auto& p : scene->ListPanel()) p->OnKGUIDestroy();
            mListPanel.clear();
            mListPopup.clear();
            if (auto* w = engine::World::Current())
                mSceneUnloadUnusedAsset = w->UnloadUnusedAssets();
            scene->SetState(ESceneState::Unloading);
            break;
        }
        case ESceneState::Unloading:
            // A null operation, as when there was no world to ask, counts as done.
            if (mSceneUnloadUnusedAsset && !mSceneUnloadUnusedAsset->isDone()) break;
            mSceneUnloadUnusedAsset.reset();
            engine::WorkerThreads::Start(&MyKGUIManager::_CollectGC);
            // The switch to the requested scene happens only here, after the old one is cleaned
            // up. On the first showing both pointers are the same scene, which then simply goes on
            // to Load.
            mCurrentScene = mNextScene;
            if (mCurrentScene) mCurrentScene->SetState(ESceneState::Load);
            break;
        case ESceneState::Load:
            mSceneLoad.reset();
            // An engine scene that is already active is not loaded again: if the program starts in
            // "MainMenu" and shows that kit scene first, mSceneLoad stays null and Loading passes
            // straight through.
            if (scene->SceneName() != ActiveSceneName())
                if (auto* w = engine::World::Current())
                    mSceneLoad = w->LoadSceneAsync(scene->SceneName());
            scene->SetState(ESceneState::Loading);
            break;
        case ESceneState::Loading:
            if (mSceneLoad && !mSceneLoad->isDone()) break;
            mSceneLoad.reset();
            // Canvases and camera are looked up by name again after each load, since the new
            // engine scene brings its own objects. This must come before the special roots, which
            // are parented to the top canvas.
            _InitCanvas();
            _InitCamera();
            // Without the top canvas there is nowhere to put them; _InitCanvas said so.
            if (mCanvasOnTop) {
                _InitWaitingPopup();
                _InitToastNotification();
            }
            mCountPanelLoaded = 0;
            scene->SetState(ESceneState::PosLoad);
            break;
        case ESceneState::PosLoad: {
            const auto& list = scene->ListPanel();
            int inits = 0;
            while (mCountPanelLoaded < static_cast<int>(list.size())) {
                MyKGUIPanel* p = list[mCountPanelLoaded].get();
                // Counted before the init so that an early return resumes with the next panel.
                // With five panels to init at load, the first two frames do two each and the third
                // does the last one and goes on to start the scene.
                ++mCountPanelLoaded;
                if (p->IsInitWhenLoadScene()) {
                    p->OnKGUIInit();
                    // At most two inits a frame: many panels load over several frames.
                    if (++inits == 2) return;
                }
            }
            // Null when the scene was asked for with Empty; then no panel starts and only the HUD
            // is shown.
            if (mNextPanel) {
                mCurrentPanel = mNextPanel;
                mCurrentPanel->SetState(EBaseState::Init);
            }
            if (MyKGUIPanel* hud = scene->HUDPanel()) {
                if (hud->IsInitWhenLoadScene()) hud->OnKGUIInit();
                hud->SetState(EBaseState::Init);
            }
            scene->SetState(ESceneState::Update);
            break;
        }
        case ESceneState::Update:
            // A request made during Load, Loading or PosLoad waits until here, so a load that has
            // begun is completed before the next unload.
            if (mNextScene != mCurrentScene) scene->SetState(ESceneState::Unload);
            break;
    }
}

// Steps the current panel and hands over to mNextPanel. When B is asked for while A is in Update,
// one frame runs A's exit, a later one sees A invisible, switches its root off and makes B
// current, and the frame after that starts B with Init.
void MyKGUIManager::_UpdatePanel(float dt) {
    MyKGUIPanel* p = mCurrentPanel;
    if (!p) return;
    switch (p->State()) {
        case EBaseState::Idle:
            break;
        case EBaseState::Init:
            p->SetState(EBaseState::Enter);
            // A panel that still needs its init spends this frame on it and enters in the next;
            // one that is already loaded enters at once.
            if (!p->IsLoaded()) {
                p->OnKGUIInit();
                break;
            }
            [[fallthrough]];
        case EBaseState::Enter:
            p->OnKGUIEnter();
            p->SetState(EBaseState::Visible);
            break;
        case EBaseState::Visible:
            // Asked again each frame until it returns true, so a panel can take several frames to
            // appear; OnKGUIUpdate does not run before that.
            if (p->OnKGUIVisible()) p->SetState(EBaseState::Update);
            break;
        case EBaseState::Update:
            if (p == mNextPanel) {
                p->OnKGUIUpdate(dt);
                break;
            }
            p->SetState(EBaseState::Exit);
            [[fallthrough]];
        case EBaseState::Exit:
            p->OnKGUIExit();
            p->SetState(EBaseState::Invisible);
            break;
        case EBaseState::Invisible:
            // Also polled until true, which lets a closing panel delay both the hiding of its root
            // and the start of the next panel.
            if (p->OnKGUIInvisible()) {
                if (engine::GameObject* root = p->Root()) root->SetActive(false);
                mCurrentPanel = mNextPanel;
                if (mCurrentPanel) mCurrentPanel->SetState(EBaseState::Init);
            }
            break;
    }
}

// The HUD runs beside the current panel and is not affected by panel changes, so there is no exit
// path here. Unload parks it in Invisible, which falls to the default case and does nothing until
// PosLoad sets Init again.
void MyKGUIManager::_UpdateHUDPanel(float dt) {
    if (!mCurrentScene) return;
    MyKGUIPanel* p = mCurrentScene->HUDPanel();
    if (!p) return;
    switch (p->State()) {
        case EBaseState::Init:
            p->SetState(EBaseState::Enter);
            if (!p->IsLoaded()) {
                p->OnKGUIInit();
                break;
            }
            [[fallthrough]];
        case EBaseState::Enter:
            p->OnKGUIEnter();
            p->SetState(EBaseState::Visible);
            break;
        case EBaseState::Visible:
            if (p->OnKGUIVisible()) p->SetState(EBaseState::Update);
            break;
        case EBaseState::Update:
            p->OnKGUIUpdate(dt);
            break;
        default:
            break;
    }
}

// Takes the pointer by value so that the popup survives its own step even if a handler removes it
// from the list. Null tells Update that the popup has finished.
std::shared_ptr<MyKGUIPopup> MyKGUIManager::_UpdatePopup(std::shared_ptr<MyKGUIPopup> p, float dt) {
    if (!p) return nullptr;
    switch (p->State()) {
        case EBaseState::Idle:
            break;
        case EBaseState::Init:
            if (!p->IsLoaded()) p->OnKGUIInit();
            // Unlike a panel, a popup does not fall through to Enter even when it is already
            // loaded; ShowPopup depends on this pause.
            p->SetState(EBaseState::Enter);
            break;
        case EBaseState::Enter:
            p->OnKGUIEnter();
            p->SetState(EBaseState::Visible);
            break;
        case EBaseState::Visible:
            if (p->OnKGUIVisible()) p->SetState(EBaseState::Update);
            break;
        case EBaseState::Update:
            p->OnKGUIUpdate(dt);
            break;
        case EBaseState::Exit:
            p->OnKGUIExit();
            p->SetState(EBaseState::Invisible);
            break;
        case EBaseState::Invisible:
            if (p->OnKGUIInvisible()) {
                if (engine::GameObject* root = p->Root()) root->SetActive(false);
                return nullptr;
            }
            break;
    }
    return p;
}

// ---------------------------------------------------------------- set-up

void MyKGUIManager::_InitCanvas() {
    auto* w = engine::World::Current();
    if (!w) return;
    // Both references are overwritten, so an object missing from the new scene leaves null rather
    // than the previous scene's canvas. One that is found is kept even if the other is missing,
    // but the sorting orders are set only when both exist.
    mCanvas = w->Find("Canvas");
    mCanvasOnTop = w->Find("CanvasOnTop");
    for (auto [obj, name] :
         {std::pair{mCanvas.get(), "Canvas"}, std::pair{mCanvasOnTop.get(), "CanvasOnTop"}})
        if (!obj)
            engine::Log::Error(std::string("[MyKGUIManager] _InitCanvas: there is no object \"") +
                               name + "\" in the scene \"" + ActiveSceneName() + "\"");
    if (!mCanvas || !mCanvasOnTop) return;
    if (auto* c = mCanvas->GetComponent<engine::Canvas>()) c->sortingOrder = -99;
    // The wide gap between -99 and 99 leaves room for other canvases between the two.
    if (auto* c = mCanvasOnTop->GetComponent<engine::Canvas>()) c->sortingOrder = 99;
}

void MyKGUIManager::_InitCamera() {
    auto* w = engine::World::Current();
    if (!w) return;
    engine::GameObject* obj = w->Find("UICamera");
    // A scene without its own camera object gets one made here, so pointer positions can still be
    // turned into world points.
    if (!obj) {
        obj = engine::GameObject::Create("UICamera");
        if (!obj) return;
        obj->AddComponent<engine::Camera>();
        obj->rect().SetLocalPosition({0, 1, -10});
    }
    mCameraUI = obj->GetComponent<engine::Camera>();
}

namespace {
// Finds or makes one of the two special roots under the top canvas: the direct child of that
// name, else the template, else an empty object that the caller fills with its fallback.
// True when the fallback is needed.
bool FindSpecialRoot(engine::Ref<engine::GameObject>& root, engine::GameObject* canvasOnTop,
                     const std::string& name, const char* step) {
    // A root that is already known or already in the scene is used as it stands, and false keeps
    // the caller from building the fallback structure into it.
    if (!root) root = MyUtilities::FindChildObject(canvasOnTop, name);
    if (root) return false;
    const std::string path = std::string(MyKGUIManager::kSpecialsTemplatePath) + name;
    bool fallback = false;
    engine::GameObject* obj = nullptr;
    if (auto prefab = engine::Prefabs::Load(path)) {
        obj = engine::Instantiate(*prefab);
    } else {
        engine::Log::Error(std::string("[MyKGUIManager] ") + step + ": missing template \"" + path +
                           "\"");
        engine::Log::Error(std::string("[MyKGUIManager] ") + step + ": built a fallback \"" + name +
                           "\"");
        obj = engine::GameObject::Create(name);
        if (obj) obj->rect().Stretch();
        fallback = true;
    }
    // With no object, root stays null; returning false keeps the caller from running FakeStructure
    // without one.
    if (!obj) return false;
    // Switched off before it is parented so that it does not show up on the canvas before it is
    // asked for. The name is set so that the child search at the top finds it next time.
    obj->SetActive(false);
    obj->SetName(name);
    obj->SetParent(canvasOnTop);
    root = obj;
    return fallback;
}
}  // namespace

void MyKGUIManager::_InitWaitingPopup() {
    // The overlay can be asked for before a kit scene has loaded, so the canvases are looked up
    // here if needed.
    if (!mCanvasOnTop) _InitCanvas();
    if (!mCanvasOnTop) return;
    engine::Ref<engine::GameObject> root = mCurrentWaitingPopup->Root();
    const bool fallback =
        FindSpecialRoot(root, mCanvasOnTop.get(), "WaitingPopup", "_InitWaitingPopup");
    // Stored before FakeStructure is called, since the fallback is built into the root the object
    // holds.
    mCurrentWaitingPopup->SetRoot(root.get());
    if (fallback) mCurrentWaitingPopup->FakeStructure();
    // The root is already a child of the canvas and is counted below: with three children and the
    // toast last at index 2, the overlay goes to index 1.
    if (!root) return;
    // Just below a toast that is the last child, else last.
    if (mCurrentToastNotification->Root())
        root->SetSiblingIndex(mCanvasOnTop->childCount() - 2);
    else
        root->SetAsLastSibling();
}

void MyKGUIManager::_InitToastNotification() {
    if (!mCanvasOnTop) _InitCanvas();
    if (!mCanvasOnTop) return;
    engine::Ref<engine::GameObject> root = mCurrentToastNotification->Root();
    const bool fallback =
        FindSpecialRoot(root, mCanvasOnTop.get(), "ToastNotification", "_InitToastNotification");
    mCurrentToastNotification->SetRoot(root.get());
    if (fallback) mCurrentToastNotification->FakeStructure();
    // Moved last on each call, which puts the toast after the waiting overlay. During a scene load
    // this runs after _InitWaitingPopup, so the order holds even if the toast had no root when the
    // overlay was placed.
    if (root) root->SetAsLastSibling();
}

// Static, so the worker thread is started without a pointer to the manager.
void MyKGUIManager::_CollectGC() {
    engine::GC::Collect();
}

// ---------------------------------------------------------------- names

std::string MyKGUIManager::ToString(EPanelID id) {
    // There is no default case, so compilers that check enum switches can point out a value left
    // out here. A value outside the enum comes back as its number, for example "42".
    switch (id) {
        case EPanelID::Empty:
            return "Empty";
        case EPanelID::SplashPanel:
            return "SplashPanel";
        case EPanelID::MainHUDPanel:
            return "MainHUDPanel";
        case EPanelID::MainMenuPanel:
            return "MainMenuPanel";
        case EPanelID::TimerPanel:
            return "TimerPanel";
        case EPanelID::MacroPanel:
            return "MacroPanel";
        case EPanelID::LocalizationPanel:
            return "LocalizationPanel";
        case EPanelID::PoolPanel:
            return "PoolPanel";
        case EPanelID::DrawPanel:
            return "DrawPanel";
    }
    return std::to_string(static_cast<int>(id));
}

std::string MyKGUIManager::ToString(EPopupID id) {
    switch (id) {
        case EPopupID::Empty:
            return "Empty";
        case EPopupID::DialogWithoutButtons:
            return "DialogWithoutButtons";
        case EPopupID::DialogWith1Button:
            return "DialogWith1Button";
        case EPopupID::DialogWith2Buttons:
            return "DialogWith2Buttons";
        case EPopupID::CustomPopup:
            return "CustomPopup";
    }
    return std::to_string(static_cast<int>(id));
}

std::string MyKGUIManager::ToString(ESceneID id) {
    switch (id) {
        case ESceneID::Empty:
            return "Empty";
        case ESceneID::SplashScreen:
            return "SplashScreen";
        case ESceneID::MainMenu:
            return "MainMenu";
        case ESceneID::Gameplay:
            return "Gameplay";
    }
    return std::to_string(static_cast<int>(id));
}

std::string MyKGUIManager::ToString(EWaitingPopupID id) {
    switch (id) {
        case EWaitingPopupID::ThreeDots:
            return "ThreeDots";
        case EWaitingPopupID::Circle:
            return "Circle";
        case EWaitingPopupID::Search:
            return "Search";
    }
    return std::to_string(static_cast<int>(id));
}

}  // namespace MyClasses
