#pragma once

#include <functional>
#include <memory>
#include <string>

#include "emulation/play/IPauseMenu.h"
#include "emulation/play/IRewindScene.h"
#include "emulation/session/IPlaySceneDialogs.h"
#include "emulation/session/ISessionScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "framework/BaseGameDialog.h"
#include "framework/BaseGameScene.h"
#include "input/InputSeams.h"
#include "multiplayer/IMultiplayerPlayScene.h"
#include "multiplayer/IOnlineSessionEvents.h"
#include "multiplayer/MenuEvent.h"
#include "services/InGameAdsFeature.h"

class ControlLayoutManager;
class CorvaneManager;
class DialogRewind;
class DialogWaitingMult;
class MultiplayerManager;
class TouchControlManager;
namespace engine {
class UIInputModule;
}

// The screen of the "Game" scene, on its root named and tagged "Canvas". Around the running
// game it decides what the player sees: the pause menu (and the session's pause with it), the
// first-run tutorial, the touch controls and their return 0.1 s after a dialog, the banner,
// the back key, the app going to the background, and in two-player play the waiting,
// interruption and wrong-ROM dialogs that the match server or the core ask for.
//
// Main thread only; the core's dialog callbacks reach it through TolvoMarquel's play-scene
// locator, which this scene sets.
class PlayGameScene : public BaseGameScene,
                      public IPlayGameScene,
                      public IPlaySceneDialogs,
                      public ISessionScene,
                      public IPauseMenuScene,
                      public IRewindScene,
                      public IInGameAdsScene,
                      public IMultiplayerPlayScene {
public:
    using StringAction = IPlaySceneDialogs::StringAction;

    static constexpr const char* kTutorialDonePref = "IsCompletedTutorialPlayGameScene";
    static constexpr const char* kShowFpsPref = "key_show_fps";
    static constexpr float kTouchReturnDelay = 0.1f;
    static constexpr float kDialogRetryDelay = 0.5f;

    // ---- scene data
    // The pause menu (DialogPause) and the two-player waiting dialog (DialogWaitingMult).
    engine::Prefab pauseMenuTemplate;
    engine::Prefab waitingDialogTemplate;
    engine::Ref<engine::UIInputModule> _uiControls;
    engine::Ref<CorvaneManager> _corvaneManager;
    engine::Ref<DialogRewind> _dialogRewind;
    engine::Ref<engine::GameObject> _fpsDebugArea;
    engine::Ref<engine::Button> _btnPause;

    // ---- found and remembered
    engine::Ref<ControlLayoutManager> controlLayoutManager;
    engine::Ref<TouchControlManager> touchControlManager;
    engine::Ref<BaseGameDialog> dialogPause;
    engine::Ref<DialogWaitingMult> dialogWaitingMult;
    // While above 0, seconds until the touch controls show again; -1 stops the countdown.
    float timeResumeTouchManager = 0;
    std::shared_ptr<IOnlineSessionEvents> corvaneMultiEventHandle;
    // Makes the online session's event handler over the hub: CorvaneMultiEventHandle unless a
    // test puts another in.
    static std::function<std::shared_ptr<IOnlineSessionEvents>(MultiplayerManager&)>
        onlineEventHandleFactory;

    CorvaneManager* corvaneManager() const override { return _corvaneManager.get(); }
    // The rewind widget's button.
    engine::Button* _btnRewind() const;
    bool isCompletedTutorialPlayGameScene() const;
    void SetIsCompletedTutorialPlayGameScene(bool done);

    // ---- what the pause menu, the rewind widget, the pad and the online session call
    void OnPauseButtonClicked() override;
    void ResumeOnPause(engine::GameObject* sender) override;
    void ResumeGame(const std::string& data) override;
    // The rewind was accepted: input and touch controls come back; the session resumes when
    // the playback ends.
    void ResumeGameOnRewind(const std::string& data) override;
    // Pauses the session without the pause menu (the rewind question).
    void InterruptGame() override;
    void ShowWaitingDialog(const std::string& customdata, StringAction func, bool enabletimeout,
                           int timeoutinsec) override;
    void ShowWaitingDialogWithCode(const std::string& customdata, StringAction func, bool encode,
                                   bool enabletimeout, int timeoutinsec) override;
    void ShowWaitingDialogWithRetry(const std::string& customdata, StringAction funcQuit,
                                    StringAction funcRetry) override;
    void ShowWrongRomNameDialog(const std::string& customdata) override;
    void CloseWaitingDialog(const std::string& customdata) override;
    // Closes the pause menu (resuming the session) and the waiting dialog.
    using BaseGameScene::CloseAllDialog;
    void CloseAllDialog() override;
    // Leaves two-player play for the main menu.
    void OnQuitMultiplayer(const std::string& data) override;
    void ClientReconnect(const std::string& data);
    int GetMarquelHighScore();
    void SetFPSIndicatorStatus(bool enabled);
    void SendMultiplayerOnlineEventInternal(MenuEvent even);
    void RetryShowWaitingDialog(const std::string& customdata, StringAction func,
                                bool enabletimeout, int timeoutinsec);
    void RetryShowWrongRomNameDialog(const std::string& customdata);

    bool IsMultiplayer() const;
    bool IsOnline() const;

    void OnBackButtonPressed() override;
    // Only marks the scene as the foreground (no controller-navigation state).
    void OnBecomeForeground() override;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void AllowTouchControls();
    void HideTouchControls();
    void SetInputUpdate(bool enabled);
    void ApplyTouchLayout();
    void SetRingVisible(bool visible);
    // The first-run tutorial's end: controls back, session resumed, stored as done.
    void FinishTutorial();
    // The waiting dialogs' prelude: a shown pause menu is resumed first.
    void ResumeShownPauseMenu();
    DialogWaitingMult* OpenWaitingDialog(const std::string& data);
    StringAction Bound(void (PlayGameScene::*method)(const std::string&));
    void SetUpBanner();

    int previousSleepTimeout_ = 0;
    bool sleepTimeoutSet_ = false;
    MultiplayerManager* listenedHub_ = nullptr;
};
