#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/gfx/Sprite.h"
#include "framework/BaseGameDialog.h"
#include "frontend/ILocalNetworkCore.h"
#include "multiplayer/EventDelegate.h"

class DialogLoading;
struct LoobyDataResult;

enum class DialogMultiplayerType { ONLINE = 0, LOCAL = 1, NONE = 2 };

// The look of one menu button: which button ("BtnQuick", "BtnCreate" or "BtnJoin"), its label
// key, its background and its icon.
struct ButtonDesign {
    std::string BtnName;
    std::string Textid;
    std::shared_ptr<engine::Sprite> Background;
    std::shared_ptr<engine::Sprite> Image;
};

// The two-player menu, opened with "ONLINE" or "LOCAL": quick join (online only), create a
// room and join one. Locally it hosts on the device's first address the core can serve on and
// hands over to the create-and-join dialog; online it asks the lobby, hands the answer to the
// session hub and follows its events until the login (then the room or create-and-join
// dialog) or the machine's readiness (then play).
//
// The presses but info are ignored while the main menu's lock is set; online, local, create
// and join clear it 0.5 s later. Closing or destroying the menu removes its registrations, and
// a lobby answer that comes after does nothing.
class DialogMultiplayer : public BaseGameDialog {
public:
    // ---- template fields
    engine::Ref<engine::GameObject> mCanvas;
    engine::Prefab dialogCreateJoinTemplate;
    engine::Prefab dialogQuickJoinRoomTemplate;
    engine::Ref<engine::GameObject> QuickButton, CreateButton, JoinButton;
    engine::Ref<engine::GameObject> LoadingObject;
    std::vector<ButtonDesign> OnlineMultiplayerButtonDesignList;
    std::vector<ButtonDesign> LocalMultiplayerButtonDesignList;
    std::string filePath;
    engine::Ref<DialogLoading> dialogSyncing;
    // The core's local network (set by the template).
    std::shared_ptr<ILocalNetworkCore> core;

    bool IsQuickJoin = false;
    DialogMultiplayerType multiplayerType = DialogMultiplayerType::NONE;

    void OnOpen(const std::string& data) override;
    void OnEnable() override;
    void OnClose(const std::string& data) override;
    void OnDestroy() override;
    void ReLoadUI();

    void OnQuickJoinClicked();
    void OnCreateHostClicked();
    void OnJoinHostClicked(const std::string& data);
    void OnInfoClick();
    void OnCancelCreateHost(const std::string& data);
    void onButtonDoneClicked(engine::GameObject* sender) {}
    void OnConfirmButtonClicked() {}
    void OnMultiEvent(MultiEvent e, const std::any& data);

private:
    EventDelegate Handler() { return EventDelegate(this, &DialogMultiplayer::OnMultiEvent); }
    void RemoveHandler();
    void SetLoading(bool on);
    void OnLobbyFailed(const std::string& message);
    void OnLobbyAnswer(const LoobyDataResult& result, bool quickJoin);
    void CreateLocalHost();

    bool closed_ = false;
};
