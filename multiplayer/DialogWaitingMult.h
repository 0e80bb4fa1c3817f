#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "multiplayer/DIALOGWAITINSTATE.h"

// The two-player waiting dialog: the other player paused (PAUSE), waiting for the other player
// with the room code (WAITING), the connection was interrupted (INTERRUPT, with a retry
// button), or the other player runs another ROM (WRONGROM). It is opened with a JSON data text
// (see the *Data builders) and can be switched to another state while open.
//
// The done button and the back key call OnQuitClickCB("quit") in the pause and wrong-ROM
// states and OnQuitServerClickCB("serverquit") in the waiting and interruption states; the
// retry button calls OnRetryClickCB("retry") and is then disabled for 2 s. With the time-out
// on, the dialog closes when its countdown runs out and calls the callback of its state with "".
class DialogWaitingMult : public BaseGameDialog {
public:
    using StringAction = std::function<void(const std::string&)>;

    static constexpr int kDefaultTimeout = 60;
    static constexpr float kRetryLock = 2.0f;

    // ---- template fields
    engine::Ref<engine::Text> txtContent;
    engine::Ref<engine::Text> txtCountdown;
    engine::Ref<engine::Button> btnDone;
    engine::Ref<engine::Button> btnRetry;

    StringAction OnQuitClickCB;
    StringAction OnQuitServerClickCB;
    StringAction OnRetryClickCB;

    // ---- the open data texts: JSON objects without spaces, members in this order; "True" and
    // "False" are texts, the time-out a bare number of seconds.
    // {"state":"Pause","enabletimeout":"True","timeout":30}
    static std::string PauseData(bool enabletimeout, int timeoutinsec);
    // {"state":"Waiting","room-code":"...","encode":"False","enabletimeout":"True","timeout":0}
    static std::string WaitingData(const std::string& roomcode, bool encode, bool enabletimeout,
                                   int timeoutinsec);
    static std::string InterruptData();  // {"state":"Interrupt"}
    static std::string WrongRomData();   // {"state":"WrongRom"}
    // An unsigned decimal number in base 36 (0-9, a-z); other texts unchanged.
    static std::string EncodeBase36(const std::string& decimal);

    // Switches the open dialog to WAITING with these values.
    void ChangetoWaitingDialog(const std::string& roomcode, bool encode, bool enabletimeout,
                               int timeoutinsec);
    DIALOGWAITINSTATE CurrentStateDialog() const { return state_; }
    // Switches the open dialog to the state and shows its content again.
    void SetCurrentStateDialog(DIALOGWAITINSTATE state);
    // Closes without sound; the quit callback is dropped first.
    void FinishWaiting();

    // The room code kept for later switches, and the countdown (seconds left, < 0 when off).
    const std::string& roomCode() const { return roomCode_; }
    float timeLeft() const { return timeLeft_; }

    // The done and retry buttons.
    void OnButtonDoneClicked();
    void OnButtonRetryClicked();

    void OnLoaded(const std::string& data) override;
    void OnClose(const std::string& data) override;
    void Update() override;

private:
    // Reads a data text; false (nothing changed) when it is not a JSON object.
    bool Apply(const std::string& data);
    void Refresh();
    // The callback of the current state with its text.
    void CallQuit(const std::string& text);

    DIALOGWAITINSTATE state_ = DIALOGWAITINSTATE::WAITING;
    std::string roomCode_;
    bool encode_ = false;
    float timeLeft_ = -1;
    float retryLock_ = 0;
    bool closing_ = false;
};
