#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"

// The graphics sub-dialog of the settings: cycles the screen filter (classic, smooth,
// scanlines) and switches the pixel-perfect layout, storing both and telling the game scene's
// screen through the named events "ChangeFilter" and "TogglePixelPerfect". Works from any
// scene; the screen follows only where a GraphicFilter listens.
class DialogGraphicsSettings : public BaseGameDialog {
public:
    static constexpr const char* kPixelPerfectOn = "_SETTINGS_PIXEL_PERFECT_ON";
    static constexpr const char* kPixelPerfectOff = "_SETTINGS_PIXEL_PERFECT_OFF";

    // Scene data: the labels of the two buttons.
    engine::Ref<engine::Text> mTxtGraphicFilter;
    engine::Ref<engine::Text> mTxtPixelPerfect;

    // The filter button: classic -> smooth -> scanlines -> classic.
    void OnFilterOptionPressed();
    void OnPixelPerfectPressed();
    // The filter label shows the text of the stored filter's name.
    void InitialiseFilterSettingLabel();

    void OnOpen(const std::string& data) override;
    void OnEnable() override;

private:
    void LabelPixelPerfect();
};
