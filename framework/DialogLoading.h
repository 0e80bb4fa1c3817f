#pragma once

#include <string>

#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"

// A spinner with a title and an optional cancel button (the parent of txtButtonDone).
class DialogLoading : public BaseGameDialog {
public:
    engine::Ref<engine::Text> txtTitle;
    engine::Ref<engine::Text> txtButtonDone;
    TextAction loadingCancelAction;
    std::string customData;

    void OnLoaded(const std::string& data) override;
    void SetActiveButton(bool status);
    void OnButtonClicked();
    // Flows call it when their work ends.
    void FinishedLoading(const std::string& data);
};
