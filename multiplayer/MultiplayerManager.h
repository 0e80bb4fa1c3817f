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
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "multiplayer/EventDelegate.h"
#include "multiplayer/FrameInfo.h"
#include "multiplayer/MultiEvent.h"

// One received in-game (group 0) message, as the connection hands it over.
struct IngameMessage {
    static constexpr int COMMAND_FRAME_UPDATE = 0;
    static constexpr int COMMAND_START = 2;

    int command = COMMAND_FRAME_UPDATE;
    std::optional<FrameInfo> frameInfo;         // FRAME_UPDATE; none without payload
    int frame = 0;                              // START: the frame play starts at
    std::optional<std::vector<uint8_t>> state;  // START: the machine state to load (compressed)

    static IngameMessage FrameUpdate(std::optional<FrameInfo> info = std::nullopt) {
        IngameMessage m;
        m.frameInfo = std::move(info);
        return m;
    }
    static IngameMessage Start(int frame, std::optional<std::vector<uint8_t>> state = {}) {
        IngameMessage m;
        m.command = COMMAND_START;
        m.frame = frame;
        m.state = std::move(state);
        return m;
    }
};

// A message handed to the match server.
struct SentMessage {
    int group = 0;
    int command = 0;
    std::optional<std::vector<uint8_t>> bytes;  // the input or the state; none without body
    int frame = 0;                              // UploadGameState only
};

// The online session hub: one per run, kept across scene loads, reached through Instance().
// It holds the lockstep frame buffer the online emulation thread takes its frames from, the
// requests to that thread (state backup and reset), the session-event handlers and the sends.
//
// Threads: registration, Update and sendInput/sendReady on the main thread; CorvaneUpdate,
// getAvailableFrame, countBuffer, the requests and sendUploadState on the emulation thread;
// addIngameMessage on any thread (the connection's read thread). The frame buffer and the
// reset request are kept under one lock of their own.
//
// Until the match-server connection exists, sends are recorded (sentMessages) and the in-game
// queue is filled through addIngameMessage.
class MultiplayerManager : public engine::Component {
public:
    static constexpr int GROUP_INGAME = 0;
    static constexpr int GROUP_SYSTEM = 1;
    static constexpr int COMMAND_READY = 1;
    static constexpr int COMMAND_INPUT = 3;
    static constexpr int COMMAND_UPLOAD_STATE = 7;

    // The hub registered last; null before one was created and after it was destroyed.
    // Main thread.
    static MultiplayerManager* Instance() { return mInstance.get(); }

    void Awake() override;
    // Delivers the events raised off the main thread since the last frame, oldest first.
    void Update() override;

    // --- Session events (main thread) ---
    // Registers d for each event; a later registration for an event replaces the earlier one.
    void addListeners(const EventDelegate& d, const std::vector<MultiEvent>& es);
    // Removes every registration of d.
    void removeListener(const EventDelegate& d);
    // On the main thread the handler runs at once with the data; on another thread the event
    // waits for the next Update and is delivered without data.
    void fire(MultiEvent e, std::any data = {});
    bool isMainThread() const;

    // --- Lockstep (emulation thread) ---
    // Processes every in-game message received since the last call, in arrival order.
    void CorvaneUpdate();
    // None while framIndex is not released yet; otherwise the buffered step of that frame, or
    // the one shared empty record (no input change).
    std::shared_ptr<const FrameInfo> getAvailableFrame(int framIndex);
    // Frames released beyond framIndex (the highest released frame minus framIndex).
    int countBuffer(int framIndex) const;

    // Requests to the emulation thread. The thread clears needBackupState (exchange) when it
    // serves it, and takes a reset request with TakeResetRequest.
    std::atomic<bool> needBackupState{false};
    bool needResetState() const;
    int resetFrame() const;
    std::optional<std::vector<uint8_t>> resetState() const;
    struct ResetRequest {
        int frame = 0;
        std::optional<std::vector<uint8_t>> state;
    };
    // The pending reset request, cleared in the same step (needResetState false, resetFrame 0,
    // resetState none); none when there is none.
    std::optional<ResetRequest> TakeResetRequest();

    // --- Sends ---
    // Player 1's 13-byte pad array (MessageInput, group 0, command 3). Main thread.
    void sendInput(std::span<const uint8_t> input);
    // READY (group 0, command 1, no body). Main thread.
    void sendReady();
    // The compressed machine state, or none, and its frame (UploadGameState, group 1,
    // command 7). Emulation thread.
    void sendUploadState(std::optional<std::vector<uint8_t>> state, int frame);

    // Seconds an absent player may take to come back (from the login reply).
    int wattingSeconds = 0;
    // Emulator frames released by one server frame step (from the login reply), and that less 1.
    std::atomic<int> framePerUpdate{1};
    std::atomic<int> fasterFrame{0};

    // --- Inbound and recorded traffic ---
    // Appends one received in-game message to the queue CorvaneUpdate drains. Any thread.
    void addIngameMessage(IngameMessage message);
    std::vector<SentMessage> sentMessages() const;

private:
    void onNetworkReceive(const IngameMessage& message);
    void FrameUpdate(std::optional<FrameInfo> info);
    void onCloudStart(int frame, std::optional<std::vector<uint8_t>> state);
    void Record(SentMessage message);

    static inline engine::Ref<MultiplayerManager> mInstance;

    const std::thread::id mainThread = std::this_thread::get_id();  // the creating thread
    std::map<MultiEvent, EventDelegate> listeners;                  // main thread only
    std::mutex eventLock;
    std::deque<MultiEvent> events;

    mutable std::mutex bufferLock;
    int maxFrame = -1;
    std::deque<int> frameDataIndexs;
    std::deque<std::shared_ptr<const FrameInfo>> frameDatas;
    bool needResetState_ = false;
    int resetFrame_ = 0;
    std::optional<std::vector<uint8_t>> resetState_;
    const std::shared_ptr<const FrameInfo> defaultFrame = std::make_shared<const FrameInfo>();

    std::mutex ingameLock;
    std::vector<IngameMessage> rcvCorvaneMsgs;

    mutable std::mutex sentLock;
    std::vector<SentMessage> sent;
};
