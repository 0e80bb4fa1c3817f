/*
 * Translates hub events into dialogs of the play scene and menu events into hub requests.
 * currentState remembers the look chosen last; handlers compare it first and set it before they
 * touch the scene, so a repeated event does not rebuild a dialog. The way back to PLAYING is a
 * STATE_READY status after login or a resume while the cloud state is running. Hub and scene are
 * looked up through Refs on use, since either may be gone.
 */
#include "multiplayer/CorvaneMultiEventHandle.h"

#include "engine/ui/UiTypes.h"
#include "framework/BaseGameScene.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/SceneController.h"
#include "msg_system.pb.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/proto/MessageCodec.h"

namespace sys = proto::msg_system;

CorvaneMultiEventHandle::CorvaneMultiEventHandle(MultiplayerManager& hub)
    : multiplayerManager(&hub), gameManager(GameManager::instance()) {
    // Called only to fill playgamescene early; if there is no scene yet, later calls look again.
    PlayScene();
}

EventDelegate CorvaneMultiEventHandle::ConnectionHandler() {
    return EventDelegate(this, &CorvaneMultiEventHandle::OnMultiConnectionEvent);
}

EventDelegate CorvaneMultiEventHandle::InterruptionHandler() {
    return EventDelegate(this, &CorvaneMultiEventHandle::OnMultiInterruptionEvent);
}

IMultiplayerPlayScene* CorvaneMultiEventHandle::PlayScene() {
    if (!playgamescene) {
        if (!gameManager) gameManager = engine::Ref<GameManager>(GameManager::instance());
        if (auto* gm = gameManager.get())
            playgamescene = engine::Ref<BaseGameScene>(gm->PlayGameScene());
    }
    // Null both when there is no scene and when the scene does not implement the multiplayer
    // interface, so callers must test the result.
    return dynamic_cast<IMultiplayerPlayScene*>(playgamescene.get());
}

IMultiplayerPlayScene::StringAction CorvaneMultiEventHandle::Bound(
    void (CorvaneMultiEventHandle::*method)(const std::string&)) {
    // weak_from_this needs an object owned by a shared_ptr; otherwise the pointer is empty and the
    // callback does nothing. A dialog that outlives the handler is harmless for the same reason.
    return [self = weak_from_this(), method](const std::string& data) {
        if (auto me = self.lock()) ((*me).*method)(data);
    };
}

std::string CorvaneMultiEventHandle::CloudStateError(int32_t status, const std::string& owner) {
    const std::string name =
        sys::MachineStatusCode_IsValid(status)
            ? sys::MachineStatusCode_Name(static_cast<sys::MachineStatusCode>(status))
            : std::to_string(status);
    return "Error with cloudState:" + name + " owner:" + owner;
}

void CorvaneMultiEventHandle::OnMultiConnectionEvent(MultiEvent e, const std::any& data) {
    MultiplayerManager* hub = multiplayerManager.get();
    if (!hub) return;
    switch (e) {
        case MultiEvent::CONNECTION_SUCCESS:
            hub->sendLogin(GameConfigs::GameCode, GameConfigs::GameClientVersion);
            return;
        case MultiEvent::CONNECTION_FAILED:
        case MultiEvent::CONNECTION_LOST: {
            // CONNECTION_FAILED and CONNECTION_LOST share one look, so a failure that follows a
            // loss in this state stops here.
            if (currentState == StateEvent::RETRY_FROM_DISCONECT_MENU) return;
            currentState = StateEvent::RETRY_FROM_DISCONECT_MENU;
            if (auto* scene = PlayScene()) {
                scene->CloseAllDialog();
                scene->ShowWaitingDialogWithRetry(
                    "", Bound(&CorvaneMultiEventHandle::OnBacktoMainMenu),
                    Bound(&CorvaneMultiEventHandle::OnRetryConnection));
            }
            return;
        }
        case MultiEvent::LOGIN_FAILED: {
            if (auto* scene = PlayScene()) scene->CloseAllDialog();
            // The pointer form of any_cast gives null for another payload type instead of
            // throwing; the fixed text then stands in, as it does for an empty cause.
            const std::string* cause = std::any_cast<std::string>(&data);
            const std::string content =
                cause && !cause->empty() ? *cause : "Exception in server-side";
            if (auto* gm = GameManager::instance())
                gm->CreateConfirmationDialog("", "Connection", content,
                                             Bound(&CorvaneMultiEventHandle::OnBacktoMainMenu),
                                             static_cast<int>(engine::TextAnchor::UpperCenter));
            return;
        }
        case MultiEvent::STATUS_CHANGED: {
            const auto* status = std::any_cast<sys::MachineStatus>(&data);
            // Other statuses are ignored here; only STATE_READY starts play and is answered with
            // sendReady.
            if (!status || StatusCode(*status) != sys::STATE_READY) return;
            currentState = StateEvent::PLAYING;
            hub->sendReady();
            if (auto* scene = PlayScene()) scene->CloseWaitingDialog("");
            return;
        }
        default:
            return;
    }
}

void CorvaneMultiEventHandle::OnMultiInterruptionEvent(MultiEvent e, const std::any&) {
    MultiplayerManager* hub = multiplayerManager.get();
    if (!hub) return;
    IMultiplayerPlayScene* scene = PlayScene();
    const CloudState cloud = hub->cloudState();
    if (e == MultiEvent::PLAYER_LEAVE) {
        if (currentState == StateEvent::WAITTING_OTHER_PLAYER_DISCONECT_MENU) return;
        // Recorded even when no scene is found, so a repeat of the event will not show the look
        // later.
        currentState = StateEvent::WAITTING_OTHER_PLAYER_DISCONECT_MENU;
        if (!scene) return;
        scene->CloseAllDialog();
        scene->ShowWaitingDialogWithCode(hub->accessKey,
                                         Bound(&CorvaneMultiEventHandle::OnBacktoMainMenu), false,
                                         true, hub->wattingSeconds);
        return;
    }
    if (e != MultiEvent::PLAYER_PAUSED && e != MultiEvent::PLAYER_RESUMED) return;
    // The event alone does not decide; the hub's cloud state does too. PLAYER_RESUMED with
    // STATE_PAUSEED goes on to the pause branch, while PLAYER_PAUSED with STATE_RUNNING ends in
    // the error confirmation at the bottom.
    if (e == MultiEvent::PLAYER_RESUMED && cloud.status == sys::STATE_RUNNING) {
        currentState = StateEvent::PLAYING;
        if (scene) scene->CloseWaitingDialog("");
        return;
    }
    if (cloud.status == sys::STATE_PAUSEED) {
        // The owner of the pause gets the pause menu, and the other player the waiting dialog.
        if (cloud.owner == hub->playerId) {
            if (currentState == StateEvent::PAUSE_MENU) return;
            // Set before the menu opens: should that lead to SendRequest(ON_ENTER_PAUSE_MENU), the
            // guard there finds PAUSE_MENU and sends no second pause.
            currentState = StateEvent::PAUSE_MENU;
            if (!scene) return;
            scene->CloseAllDialog();
            scene->OnPauseButtonClicked();
        } else {
            if (currentState == StateEvent::WAITING_MENU) return;
            currentState = StateEvent::WAITING_MENU;
            if (!scene) return;
            scene->CloseAllDialog();
            scene->ShowWaitingDialog("", Bound(&CorvaneMultiEventHandle::OnBacktoMainMenu), true,
                                     hub->wattingSeconds);
        }
        return;
    }
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialog("", "Error", CloudStateError(cloud.status, cloud.owner),
                                     nullptr, static_cast<int>(engine::TextAnchor::MiddleCenter));
}

void CorvaneMultiEventHandle::SendRequest(MenuEvent e) {
    MultiplayerManager* hub = multiplayerManager.get();
    if (!hub) return;
    switch (e) {
        case MenuEvent::ON_ENTER_PAUSE_MENU:
            if (currentState == StateEvent::PAUSE_MENU) return;
            // Set before the request, so when the server's PLAYER_PAUSED comes back for this
            // player, the menu already open is not opened again.
            currentState = StateEvent::PAUSE_MENU;
            hub->sendPause(sys::STATUS_MAINMENU);
            return;
        case MenuEvent::ON_EXIT_PAUSE_MENU:
            // Only a player in the pause menu may resume this way. The state is left alone until
            // PLAYER_RESUMED arrives with the cloud state running.
            if (currentState == StateEvent::PAUSE_MENU) hub->sendResume();
            return;
        case MenuEvent::ON_ENTER_BACKGROUND:
            // Sent whatever currentState is, and without changing it.
            hub->sendPause(sys::STATUS_INTERRUPT);
            return;
        case MenuEvent::ON_ENTER_FOREGROUND:
            hub->sendResume();
            return;
        case MenuEvent::ON_BACK_TO_MAINMENU:
            hub->Disconnect(false);
            return;
    }
}

void CorvaneMultiEventHandle::OnBacktoMainMenu(const std::string&) {
    // Leaves without an event, so a deliberate exit does not bring up the disconnect dialog with
    // retry.
    if (auto* hub = multiplayerManager.get()) hub->Disconnect(false);
    if (auto* scenes = SceneController::instance()) scenes->ChangeScene(kMainMenuScene);
}

void CorvaneMultiEventHandle::OnRetryConnection(const std::string&) {
    // currentState is not reset here. After CONNECTION_SUCCESS triggers the login, a STATE_READY
    // status sets PLAYING and closes the waiting dialog.
    if (auto* hub = multiplayerManager.get()) hub->Reconnect();
}
