#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace engine {
class Camera;
}

namespace MyClasses {

class MyKGUIBase;
class MyKGUIPanel;
class MyKGUIPopup;
class MyKGUIScene;
class MyKGUIWaitingPopup;
class MyKGUIToastNotification;

// The in-house UI kit: kit scenes (an engine scene and the panels it may show, with at most one
// HUD panel), one current panel with a back history, popups drawn above the panels, one
// waiting overlay and one toast. Screens are plain objects that wrap a root object of the
// scene; the manager steps their life cycles once per frame. Main thread only, except the
// memory collection started after each kit scene unload, which runs on a worker thread and
// touches no kit state.
class MyKGUIManager : public engine::Component {
public:
    enum class EBaseState {
        Idle = 0,
        Init = 1,
        Enter = 2,
        Visible = 3,
        Update = 4,
        Exit = 5,
        Invisible = 6
    };
    enum class ESceneState {
        Idle = 0,
        Unload = 1,
        Unloading = 2,
        Load = 3,
        Loading = 4,
        PosLoad = 5,
        Update = 6
    };
    enum class ESceneID { Empty = 0, SplashScreen = 1, MainMenu = 2, Gameplay = 3 };
    enum class EPanelID {
        Empty = 0,
        SplashPanel = 1,
        MainHUDPanel = 2,
        MainMenuPanel = 3,
        TimerPanel = 4,
        MacroPanel = 5,
        LocalizationPanel = 6,
        PoolPanel = 7,
        DrawPanel = 8
    };
    enum class EPopupID {
        Empty = 0,
        DialogWithoutButtons = 1,
        DialogWith1Button = 2,
        DialogWith2Buttons = 3,
        CustomPopup = 4
    };
    // The value's name is also the name of the waiting popup's child that shows it.
    enum class EWaitingPopupID { ThreeDots = 0, Circle = 1, Search = 2 };
    // Milliseconds.
    enum class EToastDuration { Short = 2000, Long = 5000 };

    static constexpr int LIMIT_STACK_PANEL = 8;

    static constexpr const char* kObjectName = "KGUIManager";
    static constexpr const char* kPanelsTemplatePath = "Prefabs/KGUI/Panels/";
    static constexpr const char* kPopupsTemplatePath = "Prefabs/KGUI/Popups/";
    static constexpr const char* kSpecialsTemplatePath = "Prefabs/KGUI/Specials/";

    MyKGUIManager();
    ~MyKGUIManager() override;

    // The manager; made on a new object "KGUIManager" when there is none.
    static MyKGUIManager* Instance();
    // Forgets the instance; destroys nothing.
    static void DestroyInstance();

    engine::GameObject* Canvas() const { return mCanvas.get(); }
    engine::GameObject* CanvasOnTop() const { return mCanvasOnTop.get(); }
    engine::Camera* CameraUI() const { return mCameraUI.get(); }
    MyKGUIScene* CurrentScene() const { return mCurrentScene; }
    MyKGUIPanel* CurrentPanel() const { return mCurrentPanel; }
    MyKGUIPanel* NextPanel() const { return mNextPanel; }
    MyKGUIScene* NextScene() const { return mNextScene; }
    // The scene table, the panel history (oldest first) and the popup list (an entry is empty
    // once its popup has finished).
    const std::vector<std::unique_ptr<MyKGUIScene>>& ListScene() const { return mListScene; }
    const std::vector<MyKGUIPanel*>& ListPanel() const { return mListPanel; }
    const std::vector<std::shared_ptr<MyKGUIPopup>>& ListPopup() const { return mListPopup; }
    MyKGUIScene* FindScene(ESceneID id) const;
    MyKGUIWaitingPopup& WaitingPopup() const { return *mCurrentWaitingPopup; }
    MyKGUIToastNotification& ToastNotification() const { return *mCurrentToastNotification; }
    // Where the last press on a panel with the touch effect landed, in world space.
    std::optional<engine::Vector3> LastTouchPoint() const { return mLastTouchPoint; }

    // Asks for a change of kit scene, showing `panel` first (Empty: only the HUD).
    void ShowScene(ESceneID scene, EPanelID panel);
    // Asks for a change of panel within the current scene.
    void ShowPanel(EPanelID panel);
    // Pushes a panel on the history (panels call it as they enter).
    void RegisterPanel(MyKGUIPanel* panel);
    // Pops the history back to the previous distinct panel.
    MyKGUIPanel* GetPreviousPanel();
    // Opens a new popup; the caller configures it. Null for an id without a class. The popup
    // stays valid until it has finished (its list entry is emptied).
    MyKGUIPopup* ShowPopup(EPopupID id);
    void HideAllPopups(bool isHideWaitingPopup);

    void ShowWaitingPopup(EWaitingPopupID id);
    void HideWaitingPopup();
    void ShowToastNotification(const std::string& text, EToastDuration duration);
    void ShowToastNotification(const std::string& text, float seconds);

    void Awake() override;
    void Update() override;

    static std::string ToString(EPanelID id);
    static std::string ToString(EPopupID id);
    static std::string ToString(ESceneID id);
    static std::string ToString(EWaitingPopupID id);

private:
    friend class MyKGUIPanel;
    friend class MyKGUIPopup;

    void _InitScene();
    void _UpdateTouch();
    void _UpdateScene();
    void _UpdatePanel(float dt);
    void _UpdateHUDPanel(float dt);
    // One popup step; the popup, or null once it has finished.
    std::shared_ptr<MyKGUIPopup> _UpdatePopup(std::shared_ptr<MyKGUIPopup> popup, float dt);
    std::shared_ptr<MyKGUIPopup> _CreatePopup(EPopupID id);
    void _InitCanvas();
    void _InitCamera();
    void _InitWaitingPopup();
    void _InitToastNotification();
    static void _CollectGC();

    engine::Ref<engine::GameObject> mCanvas;
    engine::Ref<engine::GameObject> mCanvasOnTop;
    engine::Ref<engine::Camera> mCameraUI;
    std::vector<std::unique_ptr<MyKGUIScene>> mListScene;
    std::vector<MyKGUIPanel*> mListPanel;
    std::vector<std::shared_ptr<MyKGUIPopup>> mListPopup;
    MyKGUIScene* mCurrentScene = nullptr;
    MyKGUIScene* mNextScene = nullptr;
    MyKGUIPanel* mCurrentPanel = nullptr;
    MyKGUIPanel* mNextPanel = nullptr;
    std::unique_ptr<MyKGUIWaitingPopup> mCurrentWaitingPopup;
    std::unique_ptr<MyKGUIToastNotification> mCurrentToastNotification;
    std::shared_ptr<engine::AsyncOperation> mSceneUnloadUnusedAsset;
    std::shared_ptr<engine::AsyncOperation> mSceneLoad;
    int mCountPanelLoaded = 0;
    std::optional<engine::Vector3> mLastTouchPoint;

    static inline engine::Ref<MyKGUIManager> mInstance;
    static std::mutex& mSingletonLock();
};

}  // namespace MyClasses
