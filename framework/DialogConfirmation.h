#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"

// A message with one button (and an optional close button). Open data containing
// "no_ok_button" hides the button; the open data is handed to the confirm action.
class DialogConfirmation : public BaseGameDialog {
public:
    engine::Ref<engine::Text> txtTitle;
    engine::Ref<engine::Text> txtContent;
    engine::Ref<engine::Text> txtPositiveButton;
    engine::Ref<engine::GameObject> header;
    engine::Ref<engine::GameObject> btnClose;
    engine::Ref<engine::GameObject> btnOK;
    std::string confirmData;
    TextAction confirmAction;

    void OnOpen(const std::string& data) override;
    void OnLoaded(const std::string& data) override;
    void OnButtonClicked();
    // Closes with "true"; `data` is not used.
    void FinishedLoading(const std::string& data);
    void ActiveCloseButton(bool isActive);
    void SetHeaderVisibility(bool shouldShow);
    // Content alignment as an anchor number 0..8 (reading order).
    void setAlignLeft(int textAlign);
};
