#pragma once

#include "engine/core/Prefab.h"

namespace scenes {

// Templates of the common dialogs, as a scene author places them: a panel with an animator
// ("Open" and "Close" states), the dialog component with its fields wired, and buttons bound
// to the dialog's handlers. Child names: "Title", "Content", "ButtonPositive",
// "ButtonNegative", "ButtonOK", "ButtonClose", "ButtonCancel", "Spinner" (labels are the
// buttons' "Label" child).
struct DialogTemplates {
    // Dialog2Buttons: title, content, positive and negative buttons side by side, close button.
    static engine::Prefab TwoButtons();
    // The alternative Dialog2Buttons: the two buttons stacked as a list of options.
    static engine::Prefab TwoOptions();
    // DialogConfirmation: header with the title, content, OK button, close button (hidden).
    static engine::Prefab Confirmation();
    // DialogLoading: title, a three-frame spinner, a cancel button.
    static engine::Prefab Loading();
    // DialogSubscribeNews: title, e-mail field, error line, OK and close buttons.
    static engine::Prefab SubscribeNews();
};

}  // namespace scenes
