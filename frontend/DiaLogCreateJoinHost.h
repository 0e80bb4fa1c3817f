#pragma once

#include <any>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/gfx/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "frontend/DialogMultiplayer.h"
#include "frontend/ILocalNetworkCore.h"
#include "multiplayer/EventDelegate.h"

enum class DialogHostType { CLIENT = 0, HOST = 1, NONE = 2 };

// Hosting or joining a two-player game. Opened with "LocalJoin" or "OnlineJoin" (the code
// input) or "LocalHost:" + the core's host number or "OnlineHost:" + the room code (the code
// to give the other player). A local host polls the core each frame and starts play when the
// guest is in; a local guest decodes the typed base-36 code, connects through the core and
// checks 0.5 s later; online, the room is found through the lobby and play starts when the
// match server reports the machine ready.
//
// Closing through OnCloseClicked (the close button, a local host's OK, the failures) ends the
// core's server or client, or the online connection and this dialog's registrations; closing
// because play starts does not. The back key ends hosting only in the two host looks.
class DiaLogCreateJoinHost : public BaseGameDialog {
public:
    static constexpr size_t kMinLocalCode = 4;
    static constexpr size_t kMinOnlineCode = 1;
    static constexpr double kJoinWaitSeconds = 0.5;

    // ---- template fields
    TextAction confirmAction;
    std::string confirmData;
    engine::Ref<engine::GameObject> ObCreateHost;
    engine::Ref<engine::GameObject> ObJoinHost;
    engine::Ref<engine::Text> generatedRoomCode;
    engine::Ref<engine::InputField> inputRoomCode;
    engine::Ref<engine::Button> btnConfirm;
    engine::Ref<engine::Text> txtConfirm;  // the confirm button's label
    engine::Ref<engine::GameObject> ObbtnClose;
    engine::Ref<engine::Image> btnConfirmImg;
    engine::Ref<engine::GameObject> ObLoading;
    std::shared_ptr<engine::Material> mtr;
    std::shared_ptr<ILocalNetworkCore> core;

    DialogHostType hostType = DialogHostType::NONE;
    DialogMultiplayerType multiplayerType = DialogMultiplayerType::NONE;

    void OnOpen(const std::string& data) override;
    void OnConfirmButtonClicked(const std::string& data);
    void OnCloseClicked(const std::string& data) override;
    using BaseGameDialog::OnCloseClicked;
    void OnClose(const std::string& data) override;
    void OnDestroy() override;
    void DestroyedClientServer(const std::string& data);
    void OnOnlineJoinHostClicked(const std::string& data);
    void OnLocalJoinHostClicked(const std::string& data);
    void OnInviteClick(const std::string& data);
    void OnMultiEvent(MultiEvent e, const std::any& data);
    void Update() override;

    // The code shown to a host.
    std::string shownCode() const;

private:
    EventDelegate Handler() { return EventDelegate(this, &DiaLogCreateJoinHost::OnMultiEvent); }
    void RegisterOnline();
    void RemoveHandler();
    void SetLoading(bool on);
    void SetConfirmEnabled(bool on);
    engine::Routine FindServer(uint32_t host);
    std::string TypedCode() const;

    bool closed_ = false;
};
