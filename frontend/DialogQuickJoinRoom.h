#pragma once

#include <any>
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "multiplayer/EventDelegate.h"

enum class DIALOGSTATE { WAITING_PLAYER = 0, RETRY = 1 };

// The room a quick join placed the player in ("OnlineHost:" + the room code): counts 30 s
// down while it waits for the other player and starts play when the match server reports the
// machine ready. At the end of the wait, or when the connection fails, is lost or the login is
// refused, it shows why with a retry button, which creates a new room and counts again with
// its code. Closing or destroying it removes its registrations; a lobby answer that comes
// after does nothing.
class DialogQuickJoinRoom : public BaseGameDialog {
public:
    static constexpr int64_t kTicksPerSecond = 10'000'000;

    // ---- template fields
    engine::Ref<engine::Text> txtContent;
    engine::Ref<engine::Text> txtbtnNegative;
    engine::Ref<engine::GameObject> btnRetry;
    engine::Ref<engine::GameObject> ObLoading;

    DIALOGSTATE state = DIALOGSTATE::WAITING_PLAYER;
    int64_t MaxTimeWaiting = 30;
    int64_t startTime = 0;  // real clock, 100-ns ticks
    std::string formatWaitingClient;
    bool enableTimeOut = false;
    int64_t timeSpent = 0;
    std::string roomcode;

    void OnLoaded(const std::string& data) override;
    void OnClose(const std::string& data) override;
    void OnDestroy() override;
    void Update() override;
    void OnQuitClick();
    void OnRetryClick();
    void OnMultiEvent(MultiEvent e, const std::any& data);

private:
    EventDelegate Handler() { return EventDelegate(this, &DialogQuickJoinRoom::OnMultiEvent); }
    void RemoveHandler();
    void WaitingLook();
    void RetryLook(const std::string& key);
    void SetLoading(bool on);
    static int64_t Now();

    bool closed_ = false;
};
