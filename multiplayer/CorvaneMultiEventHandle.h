#pragma once

#include <any>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "multiplayer/IMultiplayerPlayScene.h"
#include "multiplayer/IOnlineSessionEvents.h"
#include "multiplayer/MultiEvent.h"

class BaseGameScene;
class GameManager;
class MultiplayerManager;

// Ties an online game in progress to the match server: the hub's events become what the
// player sees in the play scene (the pause menu for the player who paused, the waiting look
// for the other, the waiting-for-partner look after the partner left, the disconnect look with
// retry, error confirmations), and the scene's menu and app events become pause, resume and
// disconnect requests. Each look appears once per change. Main thread only; the callbacks it
// hands to dialogs hold it weakly.
class CorvaneMultiEventHandle : public IOnlineSessionEvents,
                                public std::enable_shared_from_this<CorvaneMultiEventHandle> {
public:
    enum class StateEvent {
        PLAYING = 0,
        PAUSE_MENU = 1,
        WAITING_MENU = 2,
        WAITTING_OTHER_PLAYER_DISCONECT_MENU = 3,
        RETRY_FROM_DISCONECT_MENU = 4,
    };

    static constexpr const char* kMainMenuScene = "MainMenu";

    explicit CorvaneMultiEventHandle(MultiplayerManager& hub);

    // CONNECTING, CONNECTION_SUCCESS, CONNECTION_FAILED, CONNECTION_LOST, LOGIN_FAILED and
    // STATUS_CHANGED.
    void OnMultiConnectionEvent(MultiEvent e, const std::any& data);
    // PLAYER_PAUSED, PLAYER_RESUMED and PLAYER_LEAVE.
    void OnMultiInterruptionEvent(MultiEvent e, const std::any& data);
    void SendRequest(MenuEvent e) override;
    // Leaves the online game without event and goes to the main menu.
    void OnBacktoMainMenu(const std::string& data);
    // Connects again (the login then uses the reconnect token).
    void OnRetryConnection(const std::string& data);

    EventDelegate ConnectionHandler() override;
    EventDelegate InterruptionHandler() override;

    // "Error with cloudState:" + the status's name ("STATE_READY"; its number when it has
    // none) + " owner:" + the owner.
    static std::string CloudStateError(int32_t status, const std::string& owner);

    StateEvent currentState = StateEvent::PLAYING;

private:
    // The play scene, found again whenever the stored one is gone.
    IMultiplayerPlayScene* PlayScene();
    IMultiplayerPlayScene::StringAction Bound(
        void (CorvaneMultiEventHandle::*method)(const std::string&));

    engine::Ref<BaseGameScene> playgamescene;
    engine::Ref<MultiplayerManager> multiplayerManager;
    engine::Ref<GameManager> gameManager;
};
