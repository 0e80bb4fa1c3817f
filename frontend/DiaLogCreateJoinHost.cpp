/*
 * Runs one dialog for both hosting and joining, over the local network or online. The open data
 * picks the role, the visible panel and the action behind the confirm button. Local sessions go
 * through `core` and are polled, by Update for a host and by the FindServer coroutine for a
 * client; online ones are driven by MultiplayerManager events arriving in OnMultiEvent. Once
 * closed_ is set, the per-frame work, the request callbacks and the event handler do nothing more.
 */
#include "frontend/DiaLogCreateJoinHost.h"

#include <charconv>

#include "backend/CorvaneSDK.h"
#include "engine/core/Log.h"
#include "framework/GameConfigs.h"
#include "frontend/MultiplayerDialogKit.h"
#include "msg_system.pb.h"
#include "multiplayer/Base36.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/proto/MessageCodec.h"
#include "platform/sdk/ShareSheet.h"

using namespace multiplayer_dialogs;

namespace {

// The text after a prefix is cut off by the prefix's length, so the prefix must stand at the very
// start: "LocalHost:123" leaves "123".
constexpr std::string_view kLocalHost = "LocalHost:";
constexpr std::string_view kOnlineHost = "OnlineHost:";

void Navigate(engine::Selectable* from, engine::Selectable* up, engine::Selectable* down,
              engine::Selectable* left) {
    // Widgets may be absent from the scene, so a null source is skipped. The whole navigation is
    // replaced, which leaves a null neighbour, and the right side, without a target.
    if (!from) return;
    engine::Navigation nav;
    nav.mode = engine::Navigation::Mode::Explicit;
    nav.selectOnUp = engine::Ref<engine::Selectable>(up);
    nav.selectOnDown = engine::Ref<engine::Selectable>(down);
    nav.selectOnLeft = engine::Ref<engine::Selectable>(left);
    from->navigation = nav;
}

}  // namespace

void DiaLogCreateJoinHost::OnOpen(const std::string& data) {
    BaseGameDialog::OnOpen(data);
    engine::Selectable* close =
        ObbtnClose ? ObbtnClose->GetComponent<engine::Selectable>() : nullptr;
    // The chain runs from the close button down to the code field and on to the confirm button;
    // left from the close button also leads to the field.
    Navigate(btnConfirm.get(), inputRoomCode.get(), nullptr, nullptr);
    Navigate(inputRoomCode.get(), close, btnConfirm.get(), nullptr);
    Navigate(close, nullptr, inputRoomCode.get(), inputRoomCode.get());

    auto panels = [this](bool host) {
        if (auto* o = ObCreateHost.get()) o->SetActive(host);
        if (auto* o = ObJoinHost.get()) o->SetActive(!host);
    };
    auto label = [this](const char* key) {
        if (auto* t = txtConfirm.get()) t->text = L(key);
    };
    auto showClose = [this](bool on) {
        if (auto* o = ObbtnClose.get()) o->SetActive(on);
    };
    engine::Ref<DiaLogCreateJoinHost> self(this);
    // Wraps a method so that it can be stored as an action: the Ref is tested at call time, so an
    // action outliving the dialog does nothing.
    auto bound = [self](void (DiaLogCreateJoinHost::*method)(const std::string&)) -> TextAction {
        return [self, method](const std::string& d) {
            if (self) (self.get()->*method)(d);
        };
    };
    if (data == "LocalJoin" || data == "OnlineJoin") {
        hostType = DialogHostType::CLIENT;
        const bool local = data == "LocalJoin";
        multiplayerType = local ? DialogMultiplayerType::LOCAL : DialogMultiplayerType::ONLINE;
        panels(false);
        if (auto* input = inputRoomCode.get()) input->SetText("");
        confirmAction = bound(local ? &DiaLogCreateJoinHost::OnLocalJoinHostClicked
                                    : &DiaLogCreateJoinHost::OnOnlineJoinHostClicked);
        showClose(true);
        label("_DIALOG_BUTTON_OK");
    } else if (data.find(kLocalHost) != std::string::npos) {
        hostType = DialogHostType::HOST;
        multiplayerType = DialogMultiplayerType::LOCAL;
        panels(true);
        // from_chars leaves the number untouched when it fails, so empty, non-numeric or too large
        // text shows the code for 0.
        uint32_t number = 0;
        const std::string rest =
            data.size() > kLocalHost.size() ? data.substr(kLocalHost.size()) : "";
        std::from_chars(rest.data(), rest.data() + rest.size(), number);
        if (auto* t = generatedRoomCode.get()) t->text = Base36::EncodeBase36(number);
        // For a local host the confirm button is the way out: the close button is hidden, and
        // pressing OK ends the waiting session through OnCloseClicked.
        confirmAction = bound(&DiaLogCreateJoinHost::OnCloseClicked);
        showClose(false);
        label("_DIALOG_BUTTON_OK");
        closeAction = bound(&DiaLogCreateJoinHost::DestroyedClientServer);
    } else if (data.find(kOnlineHost) != std::string::npos) {
        hostType = DialogHostType::HOST;
        multiplayerType = DialogMultiplayerType::ONLINE;
        panels(true);
        if (auto* t = generatedRoomCode.get())
            t->text = data.size() > kOnlineHost.size() ? data.substr(kOnlineHost.size()) : "";
        confirmAction = bound(&DiaLogCreateJoinHost::OnInviteClick);
        showClose(true);
        label("_DIALOG_BUTTON_INVITE");
        closeAction = bound(&DiaLogCreateJoinHost::DestroyedClientServer);
        // A host listens from the moment the dialog opens; a joiner registers only once its room
        // has been found.
        RegisterOnline();
    }
    SetLoading(false);
}

std::string DiaLogCreateJoinHost::shownCode() const {
    return generatedRoomCode ? generatedRoomCode->text : "";
}

std::string DiaLogCreateJoinHost::TypedCode() const {
    return inputRoomCode ? inputRoomCode->text() : "";
}

void DiaLogCreateJoinHost::OnConfirmButtonClicked(const std::string& data) {
    confirmData = data;
    if (auto action = confirmAction) action(data);
}

void DiaLogCreateJoinHost::OnCloseClicked(const std::string& data) {
    // Closing by this route ends the session. Code that closes the dialog to start playing must
    // call BaseGameDialog::OnCloseClicked instead, as Update and FindServer do, or the new
    // connection would be torn down.
    DestroyedClientServer(data);
    BaseGameDialog::OnCloseClicked(data);
}

void DiaLogCreateJoinHost::OnClose(const std::string& data) {
    BaseGameDialog::OnClose(data);
    closed_ = true;
    RemoveHandler();
}

void DiaLogCreateJoinHost::OnDestroy() {
    // Covers a dialog destroyed without passing through OnClose, so the hub does not keep its
    // handler.
    RemoveHandler();
    BaseGameDialog::OnDestroy();
}

void DiaLogCreateJoinHost::DestroyedClientServer(const std::string&) {
    if (multiplayerType == DialogMultiplayerType::LOCAL) {
        if (core) core->DestroyedClientServer();
        return;
    }
    // The handler goes first, so an event raised by the disconnect cannot come back to this
    // dialog.
    RemoveHandler();
    if (auto* hub = MultiplayerManager::Instance()) hub->Disconnect(false);
}

void DiaLogCreateJoinHost::RegisterOnline() {
    if (auto* hub = MultiplayerManager::Instance())
        hub->addListeners(Handler(), {MultiEvent::CONNECTING, MultiEvent::CONNECTION_SUCCESS,
                                      MultiEvent::CONNECTION_FAILED, MultiEvent::CONNECTION_LOST,
                                      MultiEvent::LOGIN_FAILED, MultiEvent::STATUS_CHANGED});
}

void DiaLogCreateJoinHost::RemoveHandler() {
    if (auto* hub = MultiplayerManager::Instance()) hub->removeListener(Handler());
}

void DiaLogCreateJoinHost::SetLoading(bool on) {
    if (auto* o = ObLoading.get()) o->SetActive(on);
}

void DiaLogCreateJoinHost::SetConfirmEnabled(bool on) {
    if (auto* img = btnConfirmImg.get()) img->material = on ? nullptr : mtr;
    if (auto* b = btnConfirm.get()) b->SetInteractable(on);
}

// ---- per frame

void DiaLogCreateJoinHost::Update() {
    if (closed_) return;
    if (hostType == DialogHostType::CLIENT) {
        const size_t need =
            multiplayerType == DialogMultiplayerType::LOCAL ? kMinLocalCode : kMinOnlineCode;
        // Evaluated every frame, so the button follows the typing without a change listener on the
        // field.
        SetConfirmEnabled(TypedCode().size() >= need);
    } else if (hostType == DialogHostType::HOST &&
               multiplayerType == DialogMultiplayerType::LOCAL && core) {
        core->WaitingForClientConnected();
        if (!core->IsClientConnected()) return;
        // Leaving the HOST role stops this branch from running again on the next frame and
        // starting the game twice.
        hostType = DialogHostType::NONE;
        BaseGameDialog::OnCloseClicked(std::string());
        core->SetEmulatorForMultiPlayer();
        StartPlay(PlayingMode::Multiplayer_Local);
    }
}

// ---- joining

void DiaLogCreateJoinHost::OnOnlineJoinHostClicked(const std::string&) {
    const std::string code = TypedCode();
    if (code.empty()) return;
    SetLoading(true);
    engine::Ref<DiaLogCreateJoinHost> self(this);
    CorvaneSDK::FindMachineRequest(
        GameConfigs::GameCode, std::to_string(GameConfigs::GameClientVersion), code,
        [self](const LoobyDataResult& result) {
            // The request can finish after the dialog was destroyed or closed, so both are tested
            // before anything is touched.
            if (!self || self->closed_) return;
            // Registered before the result is handed over, so that connection events it sets off
            // are not missed.
            self->RegisterOnline();
            if (auto* hub = MultiplayerManager::Instance()) hub->onLoobyResult(result);
        },
        [self](int32_t, const std::string& message) {
            if (!self || self->closed_) return;
            self->OnCloseClicked(std::string());
            ShowConnection(ServerKey(message));
            self->SetLoading(false);
        });
}

void DiaLogCreateJoinHost::OnLocalJoinHostClicked(const std::string&) {
    const std::string code = TypedCode();
    if (code.empty()) return;
    // A code with characters outside base 36, or too long for a host number, names no host.
    const auto host = Base36::DecodeBase36(code);
    if (!host) {
        ShowPlain("_DIALOG_CREATEJOIN_CONTENT_WRONG_CODE");
        return;
    }
    SetLoading(true);
    StartCoroutine(FindServer(*host));
}

engine::Routine DiaLogCreateJoinHost::FindServer(uint32_t host) {
    // Host 0 and a missing core are ruled out before CreateClient is tried. The dialog stays open
    // after the message, so another code can be typed.
    if (host == 0 || !core || !core->CreateClient(host, GameConfigs::Port)) {
        ShowPlain("_DIALOG_CREATEJOIN_CONTENT_INIT_FAIL");
        SetLoading(false);
        co_return;
    }
    core->SetEmulatorForMultiPlayer();
    core->ForcedOnlineThreadUpdate(true);
    co_await engine::Seconds(kJoinWaitSeconds);
    // The result is read while the forced update is still on. Switching it off comes before the
    // closed_ test, so it does not stay on when the dialog was closed during the wait.
    const bool connected = core->IsClientConnectedtoServer();
    core->ForcedOnlineThreadUpdate(false);
    if (closed_) co_return;  // closed meanwhile: its close ended the client
    if (connected) {
        BaseGameDialog::OnCloseClicked(std::string());
        StartPlay(PlayingMode::Multiplayer_Local);
    } else {
        // Drops the failed client but leaves the dialog open for another attempt.
        core->DestroyedClientServer();
        ShowPlain("_DIALOG_CREATEJOIN_CONTENT_WRONG_CODE");
    }
    SetLoading(false);
}

void DiaLogCreateJoinHost::OnInviteClick(const std::string&) {
    ShareSheet::ShareText(CorvaneSDK::GenerateLinkInviteToJoinRoom(shownCode()));
}

// ---- session events

void DiaLogCreateJoinHost::OnMultiEvent(MultiEvent e, const std::any& data) {
    // An online session moves from CONNECTING (loading shown) through CONNECTION_SUCCESS (login
    // sent) to a STATUS_CHANGED that reports ready, which starts the game.
    if (closed_) return;
    switch (e) {
        case MultiEvent::CONNECTING:
            SetLoading(true);
            return;
        case MultiEvent::CONNECTION_SUCCESS:
            SendLogin();
            return;
        case MultiEvent::CONNECTION_FAILED:
        case MultiEvent::CONNECTION_LOST:
            // Uses the dialog's own close, which also removes the handler and disconnects. A
            // failed login, below, only shows its message and leaves the dialog open.
            OnCloseClicked(std::string());
            ShowConnection(e == MultiEvent::CONNECTION_FAILED ? "_MESSAGE_CONNECTION_FAILED"
                                                              : "_MESSAGE_CONNECTION_LOST");
            SetLoading(false);
            return;
        case MultiEvent::LOGIN_FAILED: {
            SetLoading(false);
            // The pointer form of any_cast gives null instead of throwing when the payload is not
            // a string; an empty cause is then looked up.
            const auto* cause = std::any_cast<std::string>(&data);
            ShowConnection(ServerKey(cause ? *cause : ""));
            return;
        }
        case MultiEvent::STATUS_CHANGED: {
            const auto* status = std::any_cast<proto::msg_system::MachineStatus>(&data);
            // Any other state, or a payload of another type, is ignored and the dialog goes on
            // waiting.
            if (!status || StatusCode(*status) != proto::msg_system::STATE_READY) return;
            // Only the listener is removed, not the connection, since the game about to start
            // plays over it.
            RemoveHandler();
            StartPlay(PlayingMode::Multiplayer_Online);
            return;
        }
        default:
            return;
    }
}
