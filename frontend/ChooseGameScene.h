#pragma once

#include "framework/BaseGameScene.h"

// The game chooser's scene component. It registers with GameManager when enabled, shows the
// forced-update dialog while a new version is flagged, and quits on the back key while that
// dialog is open.
class ChooseGameScene : public BaseGameScene {
public:
    void OnEnable() override;
    void Update() override;
};

// The chooser's and the main menu's shared per-frame work for a flagged new version.
void UpdateForcedUpdateDialog(BaseGameScene& scene);
