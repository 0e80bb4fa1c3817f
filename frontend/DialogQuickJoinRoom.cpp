/*
 * Shows a quick-join room that counts down while it waits for a second player, and offers a retry
 * when the wait or the connection fails. OnLoaded is the switch between the two looks: it goes by
 * its data and by state, so the event handlers set state before calling it. Update drives the
 * countdown and ends it by disconnecting. A retry requests a new machine, connects, logs in and
 * returns to the waiting look with the new room code.
 */
#include "frontend/DialogQuickJoinRoom.h"

#include <cmath>

#include "backend/CorvaneSDK.h"
#include "engine/core/Time.h"
#include "framework/GameConfigs.h"
#include "framework/StringFormat.h"
#include "frontend/MultiplayerDialogKit.h"
#include "msg_system.pb.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/proto/MessageCodec.h"

using namespace multiplayer_dialogs;

namespace {

constexpr std::string_view kOnlineHost = "OnlineHost:";

}  // namespace

// Turns the engine's seconds into whole ticks, the unit in which startTime is kept.
int64_t DialogQuickJoinRoom::Now() {
    return static_cast<int64_t>(
        std::llround(engine::Time::realtimeSinceStartup() * static_cast<double>(kTicksPerSecond)));
}

void DialogQuickJoinRoom::SetLoading(bool on) {
    if (auto* o = ObLoading.get()) o->SetActive(on);
}

void DialogQuickJoinRoom::RemoveHandler() {
    if (auto* hub = MultiplayerManager::Instance()) hub->removeListener(Handler());
}

void DialogQuickJoinRoom::OnLoaded(const std::string& data) {
    BaseGameDialog::OnLoaded(data);
    if (const size_t at = data.find(kOnlineHost); at != std::string::npos) {
        if (auto* b = btnRetry.get()) b->SetActive(false);
        // "OnlineHost:" is 11 characters long, so "OnlineHost:AB12" gives the room code "AB12";
        // the bare prefix gives an empty code.
        roomcode = data.size() > kOnlineHost.size() ? data.substr(kOnlineHost.size()) : "";
        // This branch needs no particular state beforehand, as WaitingLook sets it.
        WaitingLook();
    } else if (state == DIALOGSTATE::WAITING_PLAYER) {
        if (auto* b = btnRetry.get()) b->SetActive(false);
        WaitingLook();
    } else {
        // In this case the data is a text key that tells why the wait ended.
        RetryLook(data);
    }
}

void DialogQuickJoinRoom::WaitingLook() {
    startTime = Now();
    timeSpent = 0;
    const std::string format = L("_DIALOG_WAITING_MULTI_CONTENT_QUICKJOIN_1") +
                               "<color=#3FA3F7FF>(-{0}s)</color>\n<size=52></size>" +
                               L("_ROOM_ID") + "\n <size=52><color=#FFE400FF>{1}</color></size>";
    // The text is formatted in two passes. This one fills in the room code and replaces {0} with
    // itself, so that the placeholder for the seconds survives for Update to fill in.
    formatWaitingClient = StringFormat(format, "{0}", roomcode);
    if (auto* t = txtContent.get())
        t->text = StringFormat(formatWaitingClient, std::to_string(MaxTimeWaiting));
    if (auto* t = txtbtnNegative.get()) t->text = L("_DIALOG_BUTTON_CANCEL");
    // Login success is left out because the login is already done when this look appears; what is
    // awaited now is the status event that reports the machine ready.
    if (auto* hub = MultiplayerManager::Instance())
        hub->addListeners(Handler(), {MultiEvent::CONNECTING, MultiEvent::CONNECTION_SUCCESS,
                                      MultiEvent::CONNECTION_FAILED, MultiEvent::CONNECTION_LOST,
                                      MultiEvent::LOGIN_FAILED, MultiEvent::STATUS_CHANGED});
    state = DIALOGSTATE::WAITING_PLAYER;
    enableTimeOut = true;
}

void DialogQuickJoinRoom::RetryLook(const std::string& key) {
    formatWaitingClient = L(key);
    if (auto* t = txtContent.get()) t->text = formatWaitingClient;
    if (auto* t = txtbtnNegative.get()) t->text = L("_DIALOG_BUTTON_QUIT");
    // Stops Update, which would otherwise write the countdown over this message.
    enableTimeOut = false;
    if (auto* b = btnRetry.get()) b->SetActive(true);
}

void DialogQuickJoinRoom::Update() {
    if (!enableTimeOut || closed_) return;
    // The time is taken from the clock rather than summed per frame, so slow frames do not stretch
    // the wait. With 3 s gone, the text shows MaxTimeWaiting less 3.
    timeSpent = (Now() - startTime) / kTicksPerSecond;
    if (timeSpent < MaxTimeWaiting) {
        if (auto* t = txtContent.get())
            t->text = StringFormat(formatWaitingClient, std::to_string(MaxTimeWaiting - timeSpent));
        return;
    }
    // The state has to change before OnLoaded below, which would otherwise start the waiting look
    // again.
    state = DIALOGSTATE::RETRY;
    enableTimeOut = false;
    // Removed before the disconnect, so that an event raised by it does not come back to this
    // dialog.
    RemoveHandler();
    if (auto* hub = MultiplayerManager::Instance()) hub->Disconnect(false);
    OnLoaded("_DIALOG_WAITING_MULTI_CONTENT_QUICKJOIN_2");
    SetLoading(false);
}

void DialogQuickJoinRoom::OnClose(const std::string& data) {
    BaseGameDialog::OnClose(data);
    // Also holds back the callbacks of a retry request that is still under way.
    closed_ = true;
    enableTimeOut = false;
    RemoveHandler();
}

void DialogQuickJoinRoom::OnDestroy() {
    RemoveHandler();
    BaseGameDialog::OnDestroy();
}

// Leaves the session before closing, as OnClose removes the registration but does not disconnect.
void DialogQuickJoinRoom::OnQuitClick() {
    RemoveHandler();
    if (auto* hub = MultiplayerManager::Instance()) hub->Disconnect(false);
    OnCloseClicked(std::string());
}

void DialogQuickJoinRoom::OnRetryClick() {
    // Ignores presses outside the retry state, such as during the countdown.
    if (state != DIALOGSTATE::RETRY || closed_) return;
    SetLoading(true);
    engine::Ref<DialogQuickJoinRoom> self(this);
    CorvaneSDK::CreateMachineRequest(
        GameConfigs::GameCode, std::to_string(GameConfigs::GameClientVersion),
        [self](const LoobyDataResult& result) {
            if (!self || self->closed_) return;
            auto* hub = MultiplayerManager::Instance();
            if (!hub) return;
            // Login success is awaited here because the new room's code comes with it. The status
            // event joins only later, when WaitingLook registers.
            hub->addListeners(self->Handler(),
                              {MultiEvent::CONNECTING, MultiEvent::CONNECTION_SUCCESS,
                               MultiEvent::CONNECTION_FAILED, MultiEvent::CONNECTION_LOST,
                               MultiEvent::LOGIN_FAILED, MultiEvent::LOGIN_SUCCESS});
            hub->onLoobyResult(result);
        },
        [self](int32_t, const std::string& message) {
            if (!self || self->closed_) return;
            ShowConnection(ServerKey(message));
            self->SetLoading(false);
        });
}

void DialogQuickJoinRoom::OnMultiEvent(MultiEvent e, const std::any& data) {
    if (closed_) return;
    switch (e) {
        case MultiEvent::CONNECTION_SUCCESS:
            SendLogin();
            return;
        case MultiEvent::CONNECTION_FAILED:
            state = DIALOGSTATE::RETRY;
            RemoveHandler();
            OnLoaded("_MESSAGE_CONNECTION_FAILED");
            SetLoading(false);
            return;
        case MultiEvent::CONNECTION_LOST:
            state = DIALOGSTATE::RETRY;
            RemoveHandler();
            // Ends the session on the hub's side as well, so that a retry starts from a new
            // connection.
            if (auto* hub = MultiplayerManager::Instance()) hub->Disconnect(false);
            OnLoaded("_DIALOG_WAITING_MULTI_CONTENT_QUICKJOIN_2");
            SetLoading(false);
            return;
        case MultiEvent::LOGIN_SUCCESS: {
            SetLoading(false);
            state = DIALOGSTATE::WAITING_PLAYER;
            // Has to come before OnLoaded, whose waiting look registers the handler again;
            // removing it afterwards would lose the ready event.
            RemoveHandler();
            const auto* reply = std::any_cast<proto::msg_system::LoginResponse>(&data);
            // Stored before OnLoaded because the empty data passed there carries no code, and the
            // waiting look reads it from this field.
            roomcode = reply ? reply->accesscode() : std::string();
            OnLoaded("");
            return;
        }
        case MultiEvent::LOGIN_FAILED: {
            SetLoading(false);
            state = DIALOGSTATE::RETRY;
            RemoveHandler();
            const auto* cause = std::any_cast<std::string>(&data);
            OnLoaded(ServerKey(cause ? *cause : ""));
            return;
        }
        case MultiEvent::STATUS_CHANGED: {
            const auto* status = std::any_cast<proto::msg_system::MachineStatus>(&data);
            // Other machine states leave the countdown running.
            if (!status || StatusCode(*status) != proto::msg_system::STATE_READY) return;
            RemoveHandler();
            StartPlay(PlayingMode::Multiplayer_Online);
            return;
        }
        default:
            return;
    }
}
