/*
 * Runs the two-player menu from a press to the next dialog or to play. A local host is created
 * directly on the core, and its number goes into the data of the dialog that opens. Online, a
 * lobby request answers later through callbacks; a good answer registers this dialog with the
 * session hub and is passed on to it. The hub's events then lead from connection to login, and the
 * reply's access code goes to the next dialog. Every ending removes the registration, and closed_
 * holds back what arrives after closing.
 */
#include "frontend/DialogMultiplayer.h"

#include "backend/CorvaneSDK.h"
#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "frontend/MultiplayerDialogKit.h"
#include "msg_system.pb.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/proto/MessageCodec.h"

using namespace multiplayer_dialogs;

namespace {

constexpr const char* kOnline = "ONLINE";
constexpr const char* kLocalHost = "LocalHost:";
constexpr const char* kOnlineHost = "OnlineHost:";

}  // namespace

void DialogMultiplayer::OnOpen(const std::string& data) {
    // The mode first, so that controller navigation starts on the first button shown.
    multiplayerType =
        data == kOnline ? DialogMultiplayerType::ONLINE : DialogMultiplayerType::LOCAL;
    if (auto* quick = QuickButton.get())
        quick->SetActive(multiplayerType == DialogMultiplayerType::ONLINE);
    BaseGameDialog::OnOpen(data);
    ReLoadUI();
}

// If this runs before OnOpen has set the mode, the type is still NONE: the quick button is hidden
// and the local designs are used until OnOpen redoes both.
void DialogMultiplayer::OnEnable() {
    BaseGameDialog::OnEnable();
    if (auto* quick = QuickButton.get())
        quick->SetActive(multiplayerType == DialogMultiplayerType::ONLINE);
    ReLoadUI();
}

void DialogMultiplayer::OnClose(const std::string& data) {
    BaseGameDialog::OnClose(data);
    // Lobby requests are not cancelled here, so their callbacks and the event handler test this
    // flag before they touch the dialog.
    closed_ = true;
    RemoveHandler();
}

void DialogMultiplayer::OnDestroy() {
    RemoveHandler();
    BaseGameDialog::OnDestroy();
}

void DialogMultiplayer::RemoveHandler() {
    // Handler() builds a new delegate on each call, so removal relies on delegates for the same
    // object and method matching.
    if (auto* hub = MultiplayerManager::Instance()) hub->removeListener(Handler());
}

void DialogMultiplayer::SetLoading(bool on) {
    if (auto* loading = LoadingObject.get()) loading->SetActive(on);
}

// Applies the list for the current mode; any type but ONLINE takes the local one. Designs with an
// unknown button name are skipped, and a button without an icon or label child still gets the rest
// of its look.
void DialogMultiplayer::ReLoadUI() {
    const auto& list = multiplayerType == DialogMultiplayerType::ONLINE
                           ? OnlineMultiplayerButtonDesignList
                           : LocalMultiplayerButtonDesignList;
    for (const ButtonDesign& design : list) {
        engine::GameObject* holder = nullptr;
        if (design.BtnName == "BtnQuick")
            holder = QuickButton.get();
        else if (design.BtnName == "BtnCreate")
            holder = CreateButton.get();
        else if (design.BtnName == "BtnJoin")
            holder = JoinButton.get();
        else
            continue;
        engine::GameObject* button = nullptr;
        // The template field may point at the button itself or at a parent that holds it, so the
        // name decides whether a child has to be looked up.
        if (holder)
            button = holder->name() == design.BtnName ? holder : holder->Find(design.BtnName);
        if (!button) continue;
        if (auto* image = button->GetComponent<engine::Image>()) image->sprite = design.Background;
        if (auto* icon = button->Find("Image"))
            if (auto* image = icon->GetComponent<engine::Image>()) image->sprite = design.Image;
        if (auto* label = button->Find("Label"))
            if (auto* text = label->GetComponent<engine::Text>()) text->text = L(design.Textid);
    }
}

// ---- presses

void DialogMultiplayer::OnQuickJoinClicked() {
    if (MenuLocked() || multiplayerType != DialogMultiplayerType::ONLINE) return;
    SetLoading(true);
    // The callbacks may run after the dialog has gone, so they hold a Ref and test it instead of
    // using this.
    engine::Ref<DialogMultiplayer> self(this);
    CorvaneSDK::QuickJoinMachineRequest(
        GameConfigs::GameCode, std::to_string(GameConfigs::GameClientVersion),
        [self](const LoobyDataResult& result) {
            if (self && !self->closed_) self->OnLobbyAnswer(result, true);
        },
        [self](int32_t, const std::string& message) {
            if (!self || self->closed_) return;
            self->OnLobbyFailed(message);
            // Cleared so that a later room creation is not taken for a quick join at login.
            self->IsQuickJoin = false;
        });
}

// Local hosting finishes within this call, while online the result arrives later through the lobby
// callbacks. The menu lock's delayed clearing starts in both cases without waiting for that
// answer.
void DialogMultiplayer::OnCreateHostClicked() {
    if (MenuLocked()) return;
    if (multiplayerType == DialogMultiplayerType::LOCAL) {
        CreateLocalHost();
    } else if (multiplayerType == DialogMultiplayerType::ONLINE) {
        SetLoading(true);
        engine::Ref<DialogMultiplayer> self(this);
        CorvaneSDK::CreateMachineRequest(
            GameConfigs::GameCode, std::to_string(GameConfigs::GameClientVersion),
            [self](const LoobyDataResult& result) {
                if (self && !self->closed_) self->OnLobbyAnswer(result, false);
            },
            [self](int32_t, const std::string& message) {
                if (self && !self->closed_) self->OnLobbyFailed(message);
            });
    }
    ClearMenuLockLater();
}

void DialogMultiplayer::CreateLocalHost() {
    uint32_t number = 0;
    // Tries the addresses in order and stops at the first that serves. Zero means no server, which
    // is also the result for each address when there is no core, and for an empty address list.
    for (const std::string& address : engine::Network::HostAddresses()) {
        number = core ? core->CreateServer(address, GameConfigs::Port) : 0;
        engine::Log::Info("two-player host on " + address + ": " +
                          (number ? "serving" : "no server"));
        if (number != 0) break;
    }
    // No address could serve: say so, rather than show a code nobody can join.
    if (number == 0) {
        ShowPlain("_DIALOG_CREATEJOIN_CONTENT_INIT_FAIL");
        return;
    }
    // A host number of 7, for example, is passed on as "LocalHost:7".
    multiplayer_dialogs::Open(dialogCreateJoinTemplate, kLocalHost + std::to_string(number));
}

void DialogMultiplayer::OnJoinHostClicked(const std::string&) {
    if (MenuLocked()) return;
    multiplayer_dialogs::Open(
        dialogCreateJoinTemplate,
        multiplayerType == DialogMultiplayerType::LOCAL ? "LocalJoin" : "OnlineJoin");
    ClearMenuLockLater();
}

void DialogMultiplayer::OnInfoClick() {
    if (multiplayerType == DialogMultiplayerType::NONE) return;
    const char* content = multiplayerType == DialogMultiplayerType::ONLINE
                              ? "_DIALOG_WAITING_MULTI_ONLINE_CONTAIN_HOWTO"
                              : "_DIALOG_WAITING_MULTI_CONTAIN_HOWTO";
    if (auto* gm = GameManager::instance())
        gm->CreateConfirmationDialog("", L("_DIALOG_WAITING_MULTI_TITLE_HOWTO"),
                                     "\n" + L(content) + "\n", nullptr,
                                     static_cast<int>(engine::TextAnchor::UpperCenter));
}

void DialogMultiplayer::OnCancelCreateHost(const std::string&) {
    if (core) core->DestroyedClientServer();
}

// ---- lobby and session

void DialogMultiplayer::OnLobbyFailed(const std::string& message) {
    // The lobby's message is first mapped to a text key, since ShowConnection is given keys
    // elsewhere too.
    ShowConnection(ServerKey(message));
    SetLoading(false);
}

// Without a hub there is no session to follow, so this ends as a lobby failure with an empty
// message.
void DialogMultiplayer::OnLobbyAnswer(const LoobyDataResult& result, bool quickJoin) {
    auto* hub = MultiplayerManager::Instance();
    if (!hub) {
        OnLobbyFailed("");
        return;
    }
    std::vector<MultiEvent> events = {MultiEvent::CONNECTING,        MultiEvent::CONNECTION_SUCCESS,
                                      MultiEvent::CONNECTION_FAILED, MultiEvent::CONNECTION_LOST,
                                      MultiEvent::LOGIN_FAILED,      MultiEvent::LOGIN_SUCCESS};
    // Only a quick join also listens for the machine's status, so a machine that reports ready
    // before the login reply leads straight to play.
    if (quickJoin) events.push_back(MultiEvent::STATUS_CHANGED);
    // Registering has to come before the result is handed over, or events raised while the hub
    // acts on it would be missed.
    hub->addListeners(Handler(), events);
    hub->onLoobyResult(result);
    if (quickJoin) IsQuickJoin = true;
}

// Handles the hub's events for one attempt. Connection success only sends the login and keeps
// listening; failure, loss and both login outcomes end the registration. A new attempt registers
// again through OnLobbyAnswer.
void DialogMultiplayer::OnMultiEvent(MultiEvent e, const std::any& data) {
    if (closed_) return;
    switch (e) {
        case MultiEvent::CONNECTION_SUCCESS:
            SendLogin();
            return;
        case MultiEvent::CONNECTION_FAILED:
        case MultiEvent::CONNECTION_LOST:
            ShowConnection(e == MultiEvent::CONNECTION_FAILED ? "_MESSAGE_CONNECTION_FAILED"
                                                              : "_MESSAGE_CONNECTION_LOST");
            RemoveHandler();
            SetLoading(false);
            return;
        case MultiEvent::LOGIN_SUCCESS: {
            SetLoading(false);
            // The pointer form of any_cast gives null when the event carries another type. The
            // code is then empty and the next dialog is opened with just "OnlineHost:".
            const auto* reply = std::any_cast<proto::msg_system::LoginResponse>(&data);
            const std::string code = kOnlineHost + (reply ? reply->accesscode() : std::string());
            // A quick join goes to the room with the countdown, a created room to the dialog that
            // shows its code. The flag is used up here, so the next login counts as a created room
            // unless quick join sets it again.
            if (IsQuickJoin) {
                multiplayer_dialogs::Open(dialogQuickJoinRoomTemplate, code);
                IsQuickJoin = false;
            } else {
                multiplayer_dialogs::Open(dialogCreateJoinTemplate, code);
            }
            // This menu's part ends at login; the quick-join room, for one, registers for the
            // hub's events itself when it loads.
            RemoveHandler();
            return;
        }
        case MultiEvent::LOGIN_FAILED: {
            SetLoading(false);
            // A missing or differently typed cause is treated as an empty one.
            const auto* cause = std::any_cast<std::string>(&data);
            ShowConnection(ServerKey(cause ? *cause : ""));
            RemoveHandler();
            return;
        }
        case MultiEvent::STATUS_CHANGED: {
            const auto* status = std::any_cast<proto::msg_system::MachineStatus>(&data);
            // Other machine states are passed over and the dialog keeps listening; only the ready
            // state starts play.
            if (!status || StatusCode(*status) != proto::msg_system::STATE_READY) return;
            SetLoading(false);
            RemoveHandler();
            // The registration is removed first, so a repeated status event cannot start play
            // twice.
            StartPlay(PlayingMode::Multiplayer_Online);
            return;
        }
        default:
            return;
    }
}
