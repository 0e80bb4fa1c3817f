#pragma once

#include <string>

class BaseGameScene;
class CorvaneManager;
namespace engine {
class GameObject;
}

// What the play scene asks of its pause menu (DialogPause), which it opens from the scene's
// pause-menu template.
class IPauseMenu {
public:
    virtual ~IPauseMenu() = default;
    // The resume button: the menu closes and the play scene resumes (ResumeOnPause).
    virtual void OnResumeClicked(const std::string& data) = 0;
    // Closes the menu without resuming (the play scene closes its dialogs).
    virtual void CloseDialog() = 0;
    // The play scene that opens the menu (an IPauseMenuScene), handed over before it wakes.
    virtual void SetPlayScene(BaseGameScene* scene) = 0;
};

// What the pause menu asks of the play scene that opened it (PlayGameScene).
class IPauseMenuScene {
public:
    virtual ~IPauseMenuScene() = default;
    // The menu was left for play: the scene resumes the session.
    virtual void ResumeOnPause(engine::GameObject* sender) = 0;
    // Leaves two-player play for the main menu.
    virtual void OnQuitMultiplayer(const std::string& data) = 0;
    // The scene's session host.
    virtual CorvaneManager* corvaneManager() const = 0;
};
