#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "framework/BaseGameDialog.h"

// The two platform sign-in buttons; no code opens it. It shows the game-services button only;
// its close is the base's.
class DialogLogin : public BaseGameDialog {
public:
    engine::Ref<engine::GameObject> mBtnGooglePlus, mBtnGameCenter;

    void OnOpen(const std::string& data) override;
};
