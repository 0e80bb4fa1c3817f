#pragma once

#include <string>

// What the play scene asks of its pause menu (DialogPause), which it opens from the scene's
// pause-menu template.
class IPauseMenu {
public:
    virtual ~IPauseMenu() = default;
    // The resume button: the menu closes and the play scene resumes (ResumeOnPause).
    virtual void OnResumeClicked(const std::string& data) = 0;
    // Closes the menu without resuming (the play scene closes its dialogs).
    virtual void CloseDialog() = 0;
};
