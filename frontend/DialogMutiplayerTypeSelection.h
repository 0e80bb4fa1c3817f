#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "framework/BaseGameDialog.h"

// Online or local-network two-player play: opens the two-player menu with "ONLINE" or
// "LOCAL". Presses are ignored while the main menu's lock is set, which each clears 0.5 s
// later.
class DialogMutiplayerTypeSelection : public BaseGameDialog {
public:
    engine::Prefab dialogMultiplayerTemplate;
    engine::Ref<engine::GameObject> OnlineMulButton;
    engine::Ref<engine::GameObject> LocalMulButton;

    void OnOnlineMultiplayerClicked();
    void OnLocalMultiplayerClicked();
};
