#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"

// The remapping prompt ("Press the button to use for ..."). Opened with "showbuttondelay=N",
// it lets the pad-state manager capture half a second after it is shown, so the press that
// chose the bind button is not taken as the new button.
class DialogButtonRecognition : public BaseGameDialog {
public:
    static constexpr double kCaptureDelay = 0.5;

    engine::Ref<engine::Canvas> mCanvas;
    engine::Ref<engine::Text> txtTitle;
    engine::Ref<engine::Text> txtButtonDone;
    TextAction loadingCancelAction;

    void OnLoaded(const std::string& data) override;
    // The pad-state manager's frame step runs again (it captures while in capture mode).
    void EnableMapping();
    void ShowActiveButton() { SetActiveButton(true); }
    // Shows or hides the done button and makes this the controller-navigation state.
    void SetActiveButton(bool active);
    void OnButtonClicked();
    void FinishedLoading(const std::string& data);
};
