#pragma once

#include <functional>
#include <string>

// What the online event handler asks of the play scene (emulation's PlayGameScene, which
// registers with GameManager as the play scene).
class IMultiplayerPlayScene {
public:
    using StringAction = std::function<void(const std::string&)>;

    virtual ~IMultiplayerPlayScene() = default;
    // This player's pause menu, with the session paused.
    virtual void OnPauseButtonClicked() = 0;
    // Closes the pause menu (resuming the session) and the waiting dialog.
    virtual void CloseAllDialog() = 0;
    // The waiting look while the other player paused (quit: func).
    virtual void ShowWaitingDialog(const std::string& customdata, StringAction func,
                                   bool enabletimeout, int timeoutinsec) = 0;
    // The waiting-for-partner look with the room code (server quit: func).
    virtual void ShowWaitingDialogWithCode(const std::string& customdata, StringAction func,
                                           bool encode, bool enabletimeout, int timeoutinsec) = 0;
    // The disconnect look with retry.
    virtual void ShowWaitingDialogWithRetry(const std::string& customdata, StringAction funcQuit,
                                            StringAction funcRetry) = 0;
    // Closes the waiting dialog and resumes play.
    virtual void CloseWaitingDialog(const std::string& customdata) = 0;
};
