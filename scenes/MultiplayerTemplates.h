#pragma once

#include <memory>

#include "engine/core/Prefab.h"

class ILocalNetworkCore;

namespace scenes {

// Templates of the two-player dialogs (child names in quotes).
struct MultiplayerTemplates {
    // The emulator core's local network, as the dialogs call it.
    static std::shared_ptr<ILocalNetworkCore> Core();

    // DialogMutiplayerTypeSelection: "Title", "ButtonOnline", "ButtonLocal", "ButtonClose".
    static engine::Prefab TypeSelection();
    // DialogMultiplayer: "Title", the button list "Buttons" with "Quick/BtnQuick",
    // "Create/BtnCreate" and "Join/BtnJoin" (each with "Image" and "Label"), "ButtonInfo",
    // "ButtonClose" and the indicator "Loading"; the ONLINE and LOCAL button looks.
    static engine::Prefab Menu();
    // DiaLogCreateJoinHost: "Title", the host panel "HostPanel" ("Hint", "Code"), the join
    // panel "JoinPanel" ("Hint", "InputCode" with "Text" and "Placeholder"), "ButtonConfirm"
    // (with "Label"), "ButtonClose" and "Loading".
    static engine::Prefab CreateJoin();
    // DialogQuickJoinRoom: "Title", "Content", the button row "Buttons" with "ButtonQuit"
    // (with "Label") and "ButtonRetry", and "Loading".
    static engine::Prefab QuickJoinRoom();
    // DialogMultiHowTo: "Title", "Content", "ButtonClose".
    static engine::Prefab HowTo();
};

}  // namespace scenes
