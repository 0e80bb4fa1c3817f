#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/LoobyDataResult.h"
#include "multiplayer/ConnectionManager.h"
#include "multiplayer/EventDelegate.h"
#include "multiplayer/FrameInfo.h"
#include "multiplayer/IngameHandler.h"
#include "multiplayer/MultiEvent.h"
#include "multiplayer/Pinger.h"
#include "multiplayer/SystemHandler.h"

namespace proto::msg_system {
class LoginResponse;
class MachineStatus;
class PlayerInfo;
}  // namespace proto::msg_system

// The machine status the match server reported last (`cloudState`): its MachineStatusCode
// (0 before the first Connect, or when a message carried none) and the player who holds the
// pause.
struct CloudState {
    int32_t status = 0;
    std::string owner;
};

// The hub of online two-player play, one per run, kept across scene loads and reached through
// Instance(). It owns the match-server connection, the two message handlers and the pinger;
// keeps the current game's data (room code, tokens, this player's id, the waiting time, the
// machine status); turns connection changes and server messages into session events for the
// one handler registered per event; sends; and holds the lockstep frame buffer from which the
// emulation thread takes one released frame at a time.
//
// Session events and their data (std::any): LOGIN_SUCCESS the proto LoginResponse;
// LOGIN_FAILED the cause (std::string); STATUS_CHANGED the proto MachineStatus; PLAYER_PAUSED
// and PLAYER_RESUMED a bool, true when this player paused or resumed; PLAYER_LEAVE and
// PLAYER_JOIN the proto PlayerInfo; the connection events and INGAME_READY none. Events raised
// off the main thread wait for the next frame and arrive without data.
//
// Threads: the main thread creates the hub and runs registration, the per-frame step, every
// handler, Connect, Reconnect, Disconnect and the sends but the state upload. The emulation
// thread runs CorvaneUpdate (and through it the in-game messages), getAvailableFrame,
// countBuffer, TakeResetRequest, needBackupState and sendUploadState. The frame buffer and
// the reset request are kept under a lock of their own; the machine status's code is atomic and
// its owner under a lock; tokens are never logged.
class MultiplayerManager : public engine::Component {
public:
    // The frames one server step may release; a login reply's value is clamped to 1..this.
    static constexpr int32_t MAX_FRAME_PER_UPDATE = 60;

    // The hub registered last; null before one was created and after it was destroyed.
    static MultiplayerManager* Instance() { return mInstance.get(); }

    // ---- the current online game (main thread)
    std::string accessKey;   // the room code of the last login
    std::string multiToken;  // the token of the next login: the lobby's, then the reconnect token
    std::string playerId;    // this player's id on the match server
    int32_t wattingSeconds = 0;
    int32_t pauseCode = 0;  // a PauseStatusCode; 0 until set
    CloudState cloudState() const;

    // Emulator frames released by one server step (from the login), and that less 1.
    std::atomic<int32_t> framePerUpdate{1};
    std::atomic<int32_t> fasterFrame{0};
    // The other player left: the emulation thread uploads the machine state once (it clears
    // this with an exchange when it serves it).
    std::atomic<bool> needBackupState{false};

    ConnectionManager& connection() { return connection_; }
    Pinger& pinger() { return pinger_; }

    void Awake() override;
    // The per-frame step: the connection's event, the system messages, the events raised on
    // other threads (oldest first, without data), then the pinger.
    void Update() override;
    void OnDestroy() override;

    // ---- session events (main thread)
    // Registers the handler for each event, replacing the one registered before for it.
    void addListeners(const EventDelegate& handler, const std::vector<MultiEvent>& events);
    void removeListener(MultiEvent event);
    // Removes every registration of the handler.
    void removeListener(const EventDelegate& handler);
    // Removes the event's registration when it is that handler.
    void removeListener(MultiEvent event, const EventDelegate& handler);
    // On the main thread the event's handler (if any) runs at once with the data; on another
    // thread the event waits for the next frame and the data is dropped.
    void fire(MultiEvent e, std::any data = {});
    bool isMainThread() const;

    // ---- connection (main thread)
    // multiToken = the answer's token, then Connect to its server.
    void onLoobyResult(const LoobyDataResult& result);
    // Nothing while connecting. An open connection is closed first (no event, buffer reset,
    // queued events dropped; the registered handlers stay). Then the frame buffer is reset, the
    // connection started, and the machine status becomes STATE_INIT without owner.
    void Connect(const std::string& domain, int port);
    // As Connect, to the server of the last Connect (after a lost connection).
    void Reconnect();
    // Leaves the online game: closes the connection (posting CONNECTION_LOST when fireEvent is
    // set and one was open), resets the frame buffer, and drops every registered handler and
    // every queued event. The game's data stays.
    void Disconnect(bool fireEvent);

    // ---- sends (each one frame, handed to the connection without waiting; dropped while no
    // connection is open)
    void sendLogin(const std::string& gameId, int32_t version);  // with multiToken
    void sendReady();
    void sendInput(std::span<const uint8_t> input);  // player 1's 13-byte pad array
    void sendPause(int32_t status);                  // a PauseStatusCode
    void sendResume();
    // Emulation thread: the compressed machine state (none when compression failed) and the
    // index of the next frame to emulate.
    void sendUploadState(const std::optional<std::vector<uint8_t>>& state, int32_t frame);
    void sendPing(int64_t index, const std::optional<std::string>& payload = std::nullopt);
    void sendNetworkCheckResponse();

    // ---- from the message handlers, with the decoded message
    void onLoginSuccess(const proto::msg_system::LoginResponse& reply);  // main thread
    void onStatusChange(const proto::msg_system::MachineStatus& status);
    void onCloudPause(int32_t pauseStatus, const proto::msg_system::PlayerInfo* player,
                      const proto::msg_system::MachineStatus* machineStatus);
    void onCloudResume(const proto::msg_system::PlayerInfo* player,
                       const proto::msg_system::MachineStatus* machineStatus);
    void onPlayerJoin(const proto::msg_system::PlayerInfo* player,
                      const proto::msg_system::MachineStatus* machineStatus);
    void onPlayerLeave(const proto::msg_system::PlayerInfo* player,
                       const proto::msg_system::MachineStatus* machineStatus);
    // Emulation thread: one server step (inputs or none), and a START.
    void FrameUpdate(const FrameInfo* info);
    void onCloudStart(int32_t frame, std::optional<std::vector<uint8_t>> state);
    // A received message: group 0 to the in-game handler, 1 to the system handler, others
    // logged and dropped.
    void onNetworkReceive(int32_t group, int32_t command,
                          const std::optional<std::string>& payload);

    // ---- lockstep (emulation thread, in this order each turn)
    // Hands every in-game message received so far, in order, to onNetworkReceive.
    void CorvaneUpdate();
    // None while the frame is not released yet; otherwise the step buffered for that frame,
    // or the one shared empty record (no input change). Allocates nothing.
    std::shared_ptr<const FrameInfo> getAvailableFrame(int32_t frameIndex);
    // Released frames beyond frameIndex.
    int32_t countBuffer(int32_t frameIndex) const;

    struct ResetRequest {
        int32_t frame = 0;
        std::optional<std::vector<uint8_t>> state;
    };
    // A START above frame 0 asks the emulation thread to load its state and go on from its
    // frame. TakeResetRequest hands the request over and clears it in the same step.
    bool needResetState() const;
    int32_t resetFrame() const;
    std::optional<std::vector<uint8_t>> resetState() const;
    std::optional<ResetRequest> TakeResetRequest();

private:
    void SetCloudState(int32_t status, std::string owner);
    void ApplyMachineStatus(const proto::msg_system::MachineStatus* status);
    void ResetFrameBuffer();
    void DropQueuedEvents();
    void doFire(MultiEvent e, const std::any& data);
    // With the connection open: closed as Disconnect does, without event, keeping handlers.
    void CloseOpenConnection();

    static inline engine::Ref<MultiplayerManager> mInstance;

    const std::thread::id mainThread = std::this_thread::get_id();  // the creating thread
    ConnectionManager connection_;
    Pinger pinger_{*this};
    SystemHandler systemHandler{*this};
    IngameHandler ingameHandler{*this};

    std::map<MultiEvent, EventDelegate> listeners;  // main thread only
    std::mutex eventLock;
    std::deque<MultiEvent> events;

    std::atomic<int32_t> cloudStatus_{0};
    mutable std::mutex ownerLock_;
    std::string cloudOwner_;

    mutable std::mutex bufferLock;
    int32_t maxFrame = -1;
    std::deque<int32_t> frameDataIndexs;
    std::deque<std::shared_ptr<const FrameInfo>> frameDatas;
    bool needResetState_ = false;
    int32_t resetFrame_ = 0;
    std::optional<std::vector<uint8_t>> resetState_;
    const std::shared_ptr<const FrameInfo> defaultFrame = std::make_shared<const FrameInfo>();
};
