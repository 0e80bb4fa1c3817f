/*
 * Drives the join through hub events: Start hands over the lobby data, CONNECTION_SUCCESS sends
 * the login, and a ready STATUS_CHANGED starts play. The listener marks the join as active;
 * success, Fail and OnDestroy each remove it. lobby has to be filled in before Start runs.
 */
#include "app/OnlineRoomJoin.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/SceneController.h"
#include "frontend/RegionStart.h"
#include "msg_system.pb.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/proto/MessageCodec.h"

void OnlineRoomJoin::Start() {
    auto* hub = MultiplayerManager::Instance();
    if (!hub) return Fail("no session hub");
    if (!lobby.IsUsable()) return Fail("no match server to join");
    // Listening begins before the lobby result is handed over, so an event raised during that call
    // is not missed.
    hub->addListeners(
        EventDelegate(this, &OnlineRoomJoin::OnMultiEvent),
        {MultiEvent::CONNECTION_SUCCESS, MultiEvent::CONNECTION_FAILED, MultiEvent::CONNECTION_LOST,
         MultiEvent::LOGIN_FAILED, MultiEvent::STATUS_CHANGED});
    hub->onLoobyResult(lobby);
}

void OnlineRoomJoin::OnDestroy() {
    if (auto* hub = MultiplayerManager::Instance())
        hub->removeListener(EventDelegate(this, &OnlineRoomJoin::OnMultiEvent));
}

void OnlineRoomJoin::Fail(const std::string& why) {
    failure = why;
    engine::Log::Error("online join: " + why);
    if (auto* hub = MultiplayerManager::Instance())
        hub->removeListener(EventDelegate(this, &OnlineRoomJoin::OnMultiEvent));
}

void OnlineRoomJoin::OnMultiEvent(MultiEvent e, const std::any& data) {
    auto* hub = MultiplayerManager::Instance();
    if (!hub) return;
    switch (e) {
        case MultiEvent::CONNECTION_SUCCESS:
            hub->sendLogin(GameConfigs::GameCode, GameConfigs::GameClientVersion);
            return;
        case MultiEvent::CONNECTION_FAILED:
            return Fail("could not connect to the match server");
        case MultiEvent::CONNECTION_LOST:
            return Fail("the connection to the match server was lost");
        case MultiEvent::LOGIN_FAILED: {
            // The pointer form of any_cast gives null on another type instead of throwing, so a
            // login failure without a text is still reported.
            const auto* cause = std::any_cast<std::string>(&data);
            return Fail("the match server refused the login: " + (cause ? *cause : ""));
        }
        case MultiEvent::STATUS_CHANGED: {
            const auto* status = std::any_cast<proto::msg_system::MachineStatus>(&data);
            // Other states are passed over with the listener left in place, so a later ready state
            // can still finish the join.
            if (!status || StatusCode(*status) != proto::msg_system::STATE_READY) return;
            // Removed before play starts, so a second ready report cannot start it again. The
            // online mode is set next, ahead of the scene change.
            hub->removeListener(EventDelegate(this, &OnlineRoomJoin::OnMultiEvent));
            if (auto* gm = GameManager::instance())
                gm->SetModePlay(PlayingMode::Multiplayer_Online);
            if (auto* region = engine::FindObjectOfType<RegionStart>())
                region->StartCorvane("");
            else if (auto* scenes = SceneController::instance())
                scenes->ChangeScene("Game");
            return;
        }
        default:
            return;
    }
}
