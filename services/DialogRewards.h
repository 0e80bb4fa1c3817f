#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "framework/BaseGameDialog.h"

// The in-game rewards dialog, opened by the pause menu with "": one row per reward button of
// the title's reward behaviour (which comes with the in-game rewards feature).
class DialogRewards : public BaseGameDialog {
public:
    engine::Prefab rowTemplate;
    engine::Ref<engine::GameObject> listButtons;
    engine::Ref<engine::GameObject> closeButton;
    engine::Ref<engine::GameObject> infoButton;
};
