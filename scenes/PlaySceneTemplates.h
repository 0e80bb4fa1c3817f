#pragma once

#include "engine/core/Prefab.h"

namespace scenes {

// Dialog templates of the play scene.
struct PlaySceneTemplates {
    // Stands in for the pause menu (DialogPause) until it is built: a panel "PauseMenu" with the
    // title "_PAUSE_TITLE" and the button "ButtonResume", which closes the menu with "false"
    // and resumes the session.
    static engine::Prefab PauseMenu();
    // The two-player waiting dialog (DialogWaitingMult): the message "Message", the spinner
    // "Loading", and in the row "Buttons" "ButtonInvite" ("_DIALOG_BUTTON_INVITE"),
    // "ButtonDone" ("_DIALOG_BUTTON_QUIT") and "ButtonRetry" ("_DIALOG_BUTTON_TRY_AGAIN", with
    // its lock spinner "RetryLoading").
    static engine::Prefab WaitingDialog();
};

}  // namespace scenes
