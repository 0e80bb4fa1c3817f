#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "framework/BaseGameDialog.h"

// The help page for controller play, with the way into the remapping dialog.
class DialogControlsHandheld : public BaseGameDialog {
public:
    // The help's second row of buttons (the six-button layout's).
    engine::Ref<engine::GameObject> secondLine;
    engine::Prefab controllerMappingTemplate;

    void SetButtonLayout(int layout);
    void OnBtnBackClicked();
    void OnCustomizeButtonClicked();

    void OnEnable() override;
};
