#pragma once

#include <string>

#include "engine/core/Object.h"
#include "framework/BaseGameScene.h"
#include "input/InputSeams.h"

class RegionStart;

// The main menu's scene component. It registers with GameManager when enabled, shows the
// forced-update dialog while a new version is flagged, and quits on the back key while that
// dialog is open; otherwise the back key closes the top dialog. Its start region starts play.
class MainMenuScene : public BaseGameScene, public IMainMenuScene {
public:
    engine::Ref<RegionStart> _regionStart;

    RegionStart* regionStart() const { return _regionStart.get(); }

    void OnEnable() override;
    void Update() override;
    void OnBackButtonPressed() override;

    // Makes another ROM language of the chosen title current; "none" changes nothing.
    void ChangeRomLanguage(const std::string& romCode);
    // Sets the banner placement up again after the safe-area margin changed.
    void OnOrientationChange();
};
