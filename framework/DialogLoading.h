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
    // Flows call it when their work ends. Covered by another dialog, the spinner closes once
    // it is on top again.
    void FinishedLoading(const std::string& data);
    void Update() override;

private:
    bool IsTop() const;

    bool finishPending_ = false;
    std::string finishData_;
};
