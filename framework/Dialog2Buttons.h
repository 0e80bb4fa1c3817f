#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"

// A question with a positive and a negative button and a close button. The open data may be a
// JSON object naming the buttons' backgrounds: {"positiveColor":"Green","negativeColor":"Blue"}.
class Dialog2Buttons : public BaseGameDialog {
public:
    enum class BackgroundColor { Red = 0, Green = 1, Blue = 2 };

    engine::Ref<engine::Text> txtTitle;
    engine::Ref<engine::Text> txtContent;
    engine::Ref<engine::Text> txtButtonNamePositive;
    engine::Ref<engine::Text> txtButtonNameNegative;
    engine::Ref<engine::Image> bgPositiveButton;
    engine::Ref<engine::Image> bgNegativeButton;
    // Indexed by BackgroundColor.
    std::vector<std::shared_ptr<engine::Sprite>> backgroundSprites;
    TextAction positiveAction;
    TextAction negativeAction;
    engine::Ref<engine::GameObject> btnClose;
    std::string dataString;
    // The close button closes every dialog that may be closed indirectly (else only this one).
    bool forceCloseAllDialogsWhenClose = true;

    void OnLoaded(const std::string& data) override;
    // Entry `color` of backgroundSprites, or entry 0 when the list is shorter.
    void UpdateBackground(engine::Image* image, BackgroundColor color);

    void OnButtonYesClicked();
    void OnButtonNoClicked();
    void OnCloseAllDialog();
    void ActiveCloseButton(bool isActive);
};
