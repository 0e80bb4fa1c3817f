#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "multiplayer/DIALOGWAITINSTATE.h"

// The two-player waiting dialog over a game that cannot go on: the other player paused
// (PAUSE), waiting for the other player with the room code (WAITING; an invite button in
// online play), the connection was interrupted (INTERRUPT, with retry), or the other player
// runs another ROM (WRONGROM). Each load reads a JSON data text (see the *Data builders) and
// sets one look; the play scene switches the open dialog between looks.
//
// Done runs the quit callback ("quit") in PAUSE and WRONGROM and the server-quit callback
// ("serverquit") in WAITING and INTERRUPT; the back key does the same. Retry runs its callback
// ("retry") and is locked for 2 s. With the countdown on, the dialog closes when it runs out
// and runs the quit callback, or else the server-quit one, with "".
class DialogWaitingMult : public BaseGameDialog {
public:
    using StringAction = std::function<void(const std::string&)>;

    static constexpr int64_t kDefaultTimeout = 60;
    static constexpr float kRetryLock = 2.0f;
    static constexpr int64_t kTicksPerSecond = 10'000'000;

    // ---- template fields
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::GameObject> IconLoading;
    engine::Ref<engine::Text> doneText;
    engine::Ref<engine::Button> btnDone, btnRetry, btnInvite;
    engine::Ref<engine::Image> imgRetryLoading;
    // The invitation text for a room code (the backend's invite link; set by the template).
    std::function<std::string(const std::string&)> inviteText;

    bool isAllowRetry = true;
    std::string RoomCode;
    bool enableTimeOut = false;
    int64_t MaxTimeWaiting = kDefaultTimeout;
    int64_t startTime = 0;  // real clock, 100-ns ticks
    std::string formatWaitingClient;
    DIALOGWAITINSTATE Statedialog = DIALOGWAITINSTATE::WAITING;
    int64_t timeSpent = 0;

    StringAction OnQuitClickCB;
    StringAction OnQuitServerClickCB;
    StringAction OnRetryClickCB;

    // ---- the data texts: JSON objects without spaces, members in this order; "True" and
    // "False" are texts, the time-out a bare number of seconds.
    // {"state":"Pause","enabletimeout":"True","timeout":30}
    static std::string PauseData(bool enabletimeout, int timeoutinsec);
    // {"state":"Waiting","room-code":"...","encode":"False","enabletimeout":"True","timeout":0}
    static std::string WaitingData(const std::string& roomcode, bool encode, bool enabletimeout,
                                   int timeoutinsec);
    static std::string InterruptData();  // {"state":"Interrupt"}
    static std::string WrongRomData();   // {"state":"WrongRom"}
    static std::string StateData(DIALOGWAITINSTATE state);
    // A decimal unsigned 32-bit number in base 36 (0-9, a-z); other texts unchanged.
    static std::string EncodeBase36(const std::string& decimal);

    // Sets WAITING and loads the Waiting text of these values.
    void ChangetoWaitingDialog(const std::string& roomcode, bool encode, bool enabletimeout,
                               int timeoutinsec);
    DIALOGWAITINSTATE CurrentStateDialog() const { return Statedialog; }
    // Stores the state and loads the text of that state alone.
    void SetCurrentStateDialog(DIALOGWAITINSTATE state);
    // Closes without sound; the quit callback is dropped first.
    void FinishWaiting();

    const std::string& roomCode() const { return RoomCode; }
    // Whole seconds the countdown shows; below 0 while it is off.
    int64_t timeLeft() const { return enableTimeOut ? MaxTimeWaiting - timeSpent : -1; }

    void OnQuitClick();
    void OnQuitSeverClick();
    void OnRetryClick();
    void OnInviteClick();

    void OnEnable() override;
    void OnLoaded(const std::string& data) override;
    void OnClose(const std::string& data) override;
    void OnDestroy() override;
    void Update() override;

private:
    void Bind(engine::Button* button, void (DialogWaitingMult::*method)());
    void Navigate();
    void SetMessage(const std::string& text);
    static int64_t Now();

    bool closing_ = false;
};
