/*
 * Runs the client's side of an online session. Update drains the system messages and CorvaneUpdate
 * the in-game ones, each on its own thread, and both go through onNetworkReceive to a handler that
 * calls back into the methods further down. Those store the new values first and raise the session
 * event last, so the event's handler reads current data. FrameUpdate files the server's steps by
 * frame index and getAvailableFrame consumes them in rising order, both under bufferLock. Starting
 * or closing a connection empties that buffer, so frame numbering begins afresh.
 */
#include "multiplayer/MultiplayerManager.h"

#include <algorithm>
#include <climits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "framework/CorvaneDebug.h"
#include "msg_ingame.pb.h"
#include "msg_system.pb.h"
#include "multiplayer/MessageGroup.h"
#include "multiplayer/proto/MessageCodec.h"

namespace sys = proto::msg_system;
namespace ingame = proto::msg_ingame;

void MultiplayerManager::Awake() {
    // No check for an earlier hub: the newest one is the registered one.
    mInstance = engine::Ref<MultiplayerManager>(this);
    engine::DontDestroyOnLoad(gameObject());
}

void MultiplayerManager::OnDestroy() {
    Disconnect(false);
}

void MultiplayerManager::Update() {
    // At most one connection event is handled per frame, and before the messages, so a
    // CONNECTION_SUCCESS handler runs ahead of whatever this frame received.
    switch (connection_.TakeNetEvent()) {
        case NetworkEvent::CONNECTING:
            doFire(MultiEvent::CONNECTING, {});
            break;
        case NetworkEvent::CONNECTED:
            doFire(MultiEvent::CONNECTION_SUCCESS, {});
            break;
        case NetworkEvent::CONNECTION_FAILED:
            doFire(MultiEvent::CONNECTION_FAILED, {});
            break;
        case NetworkEvent::CONNECTION_LOST:
            doFire(MultiEvent::CONNECTION_LOST, {});
            break;
        case NetworkEvent::NONE:
            break;
    }
    // This is the main thread, so an event raised by these messages reaches its handler at once
    // and with its data, ahead of the queued events below.
    for (const SocketMessage& m : connection_.getRcvMsgs())
        onNetworkReceive(m.groupId, m.command, m.buffer);
    // Taken out under the lock and delivered outside it, so that a handler never holds up a
    // thread raising an event; events raised meanwhile wait for the next frame.
    std::deque<MultiEvent> pending;
    {
        std::lock_guard lock(eventLock);
        pending.swap(events);
    }
    for (MultiEvent e : pending) doFire(e, {});
    pinger_.Step();
}

// ---- session events

void MultiplayerManager::addListeners(const EventDelegate& handler,
                                      const std::vector<MultiEvent>& es) {
    // An empty handler is ignored: it neither replaces a registered one nor reaches doFire, which
    // calls without checking.
    if (!handler) return;
    for (MultiEvent e : es) listeners[e] = handler;
}

void MultiplayerManager::removeListener(MultiEvent event) {
    listeners.erase(event);
}

void MultiplayerManager::removeListener(const EventDelegate& handler) {
    std::erase_if(listeners, [&](const auto& entry) { return entry.second == handler; });
}

void MultiplayerManager::removeListener(MultiEvent event, const EventDelegate& handler) {
    auto it = listeners.find(event);
    // The comparison keeps a handler that has since replaced this one for the event.
    if (it != listeners.end() && it->second == handler) listeners.erase(it);
}

void MultiplayerManager::fire(MultiEvent e, std::any data) {
    // The listeners map has no lock, so another thread must not look a handler up; it only queues
    // the event for Update.
    if (!isMainThread()) {
        std::lock_guard lock(eventLock);
        events.push_back(e);
        return;
    }
    doFire(e, data);
}

void MultiplayerManager::doFire(MultiEvent e, const std::any& data) {
    const auto it = listeners.find(e);
    // An event without a handler is dropped, not kept for one registered later.
    if (it == listeners.end()) return;
    // A copy: the handler may register or remove handlers while it runs.
    const EventDelegate handler = it->second;
    handler(e, data);
}

bool MultiplayerManager::isMainThread() const {
    return std::this_thread::get_id() == mainThread;
}

void MultiplayerManager::DropQueuedEvents() {
    std::lock_guard lock(eventLock);
    events.clear();
}

// ---- machine status

CloudState MultiplayerManager::cloudState() const {
    CloudState s;
    s.status = cloudStatus_.load();
    std::lock_guard lock(ownerLock_);
    s.owner = cloudOwner_;
    return s;
}

void MultiplayerManager::SetCloudState(int32_t status, std::string owner) {
    std::lock_guard lock(ownerLock_);
    cloudOwner_ = std::move(owner);
    cloudStatus_ = status;
}

void MultiplayerManager::ApplyMachineStatus(const sys::MachineStatus* status) {
    // A message without a status leaves the last code and owner in place.
    if (status) SetCloudState(StatusCode(*status), status->owner());
}

// ---- connection

void MultiplayerManager::onLoobyResult(const LoobyDataResult& result) {
    // sendLogin sends this token; onLoginSuccess later replaces it with the reconnect token.
    multiToken = result.token;
    Connect(result.domain, result.port);
}

void MultiplayerManager::CloseOpenConnection() {
    connection_.Disconnect(false);
    ResetFrameBuffer();
    // Events queued by the emulation thread during the closed game must not reach the handlers,
    // which stay registered for the next one.
    DropQueuedEvents();
}

void MultiplayerManager::Connect(const std::string& domain, int port) {
    const NetworkStatus state = connection_.state();
    // A running attempt goes on untouched: the new address is not used, and buffer and status stay
    // as they are.
    if (state == NetworkStatus::CONNECTING) return;
    if (state == NetworkStatus::CONNECTED) CloseOpenConnection();
    ResetFrameBuffer();
    connection_.Connect(domain, port);
    SetCloudState(sys::STATE_INIT, "");
}

void MultiplayerManager::Reconnect() {
    const NetworkStatus state = connection_.state();
    if (state == NetworkStatus::CONNECTING) return;
    if (state == NetworkStatus::CONNECTED) CloseOpenConnection();
    ResetFrameBuffer();
    connection_.Reconnect();
    SetCloudState(sys::STATE_INIT, "");
}

void MultiplayerManager::Disconnect(bool fireEvent) {
    connection_.Disconnect(fireEvent);
    ResetFrameBuffer();
    // From here no event reaches anyone until addListeners is called again.
    listeners.clear();
    DropQueuedEvents();
}

// ---- sends

void MultiplayerManager::sendLogin(const std::string& gameId, int32_t version) {
    sys::LoginRequest m;
    m.set_accesscode(multiToken);
    m.set_gameid(gameId);
    m.set_version(version);
    connection_.sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_LOGIN, m);
}

void MultiplayerManager::sendReady() {
    connection_.sendMessage(MessageGroup::INGAME, IngameCommands::COMMAND_READY);
}

void MultiplayerManager::sendInput(std::span<const uint8_t> input) {
    ingame::MessageInput m;
    m.set_input(input.data(), input.size());
    connection_.sendMessage(MessageGroup::INGAME, IngameCommands::COMMAND_INPUT, m);
}

void MultiplayerManager::sendPause(int32_t status) {
    sys::MessagePauseRequest m;
    // An undefined value is refused by the encoding, so the frame is not sent.
    m.set_status(static_cast<sys::PauseStatusCode>(status));
    connection_.sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_MACHINE_PAUSE, m);
}

void MultiplayerManager::sendResume() {
    connection_.sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_MACHINE_RESUME,
                            sys::MessageResumeRequest());
}

void MultiplayerManager::sendUploadState(const std::optional<std::vector<uint8_t>>& state,
                                         int32_t frame) {
    sys::UploadGameState m;
    m.set_frame(frame);
    // Without a state the field stays unset, but the message still goes out with its frame index.
    if (state) m.set_state(state->data(), state->size());
    connection_.sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_UPLOAD_STATE, m);
}

void MultiplayerManager::sendPing(int64_t index, const std::optional<std::string>& payload) {
    sys::PingRequest m;
    m.set_index(index);
    if (payload) m.set_payload(*payload);
    connection_.sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_PING, m);
}

void MultiplayerManager::sendNetworkCheckResponse() {
    connection_.sendMessage(MessageGroup::SYSTEM, SystemCommands::COMMAND_NETWORK_CHECK);
}

// ---- from the message handlers

void MultiplayerManager::onNetworkReceive(int32_t group, int32_t command,
                                          const std::optional<std::string>& payload) {
    // Runs on the thread that drained the message, so events raised by the in-game handler go
    // through the queue in fire.
    if (group == MessageGroup::INGAME)
        ingameHandler.procMessage(command, payload);
    else if (group == MessageGroup::SYSTEM)
        systemHandler.procMessage(command, payload);
    else
        CorvaneDebug::LogWarning("[MultiplayerManager] message of group ", group, " dropped");
}

void MultiplayerManager::onLoginSuccess(const sys::LoginResponse& reply) {
    accessKey = reply.accesscode();
    playerId = reply.playerid();
    wattingSeconds = reply.wattingseconds();
    // An unset submessage would read as a default one and overwrite the status, so null is passed
    // instead.
    ApplyMachineStatus(reply.has_machinestatus() ? &reply.machinestatus() : nullptr);
    multiToken = reply.reconnecttoken();
    int32_t frames = reply.frameperupdate();
    // The bound keeps the index arithmetic in FrameUpdate and onCloudStart within int32_t. A reply
    // of 0 becomes 1 (fasterFrame 0), one of 200 becomes 60 (fasterFrame 59).
    if (frames < 1 || frames > MAX_FRAME_PER_UPDATE) {
        CorvaneDebug::LogWarning("[MultiplayerManager] frames per step ", frames, " clamped");
        frames = std::clamp(frames, 1, MAX_FRAME_PER_UPDATE);
    }
    framePerUpdate = frames;
    fasterFrame = frames - 1;
    // The std::any holds its own copy of the reply, so the data does not depend on the caller's
    // message.
    fire(MultiEvent::LOGIN_SUCCESS, reply);
}

void MultiplayerManager::onStatusChange(const sys::MachineStatus& status) {
    ApplyMachineStatus(&status);
    fire(MultiEvent::STATUS_CHANGED, status);
}

void MultiplayerManager::onCloudPause(int32_t, const sys::PlayerInfo* player,
                                      const sys::MachineStatus* machineStatus) {
    ApplyMachineStatus(machineStatus);
    // The data is false when the message names no player. The pause code is not used here.
    fire(MultiEvent::PLAYER_PAUSED, player != nullptr && player->playerid() == playerId);
}

void MultiplayerManager::onCloudResume(const sys::PlayerInfo* player,
                                       const sys::MachineStatus* machineStatus) {
    ApplyMachineStatus(machineStatus);
    fire(MultiEvent::PLAYER_RESUMED, player != nullptr && player->playerid() == playerId);
}

void MultiplayerManager::onPlayerJoin(const sys::PlayerInfo* player,
                                      const sys::MachineStatus* machineStatus) {
    ApplyMachineStatus(machineStatus);
    // A missing player becomes an empty PlayerInfo, so the data has the same type either way.
    fire(MultiEvent::PLAYER_JOIN, player ? *player : sys::PlayerInfo());
}

void MultiplayerManager::onPlayerLeave(const sys::PlayerInfo* player,
                                       const sys::MachineStatus* machineStatus) {
    ApplyMachineStatus(machineStatus);
    // Raised before the handler runs, and also when the message names no player.
    needBackupState = true;
    fire(MultiEvent::PLAYER_LEAVE, player ? *player : sys::PlayerInfo());
}

// ---- lockstep

void MultiplayerManager::CorvaneUpdate() {
    for (const SocketMessage& m : connection_.getRcvCorvaneMsgs())
        onNetworkReceive(m.groupId, m.command, m.buffer);
}

void MultiplayerManager::ResetFrameBuffer() {
    std::lock_guard lock(bufferLock);
    // Lowering the flag withdraws a pending reset, because TakeResetRequest looks at it first.
    needResetState_ = false;
    // -1 means that no frame is released, so the next step lands on frame 0.
    maxFrame = -1;
    frameDataIndexs.clear();
    frameDatas.clear();
}

void MultiplayerManager::FrameUpdate(const FrameInfo* info) {
    std::shared_ptr<const FrameInfo> step;
    // Copied before the lock is taken, so the allocation does not lengthen the time it is held.
    if (info) step = std::make_shared<const FrameInfo>(*info);
    std::lock_guard lock(bufferLock);
    // Past this check maxFrame is at most INT32_MAX - 61; adding 1 and then at most 59 ends at
    // INT32_MAX - 1.
    if (maxFrame > INT32_MAX - 1 - MAX_FRAME_PER_UPDATE) {
        CorvaneDebug::LogError("[MultiplayerManager] frame index exhausted; step dropped");
        return;
    }
    // A step's inputs belong to the first frame it releases. With 4 frames per step, the first
    // step after a reset is filed under frame 0 and leaves maxFrame at 3; the second is filed
    // under 4 and leaves it at 7. A step without inputs releases its frames all the same.
    maxFrame += 1;
    if (step) {
        frameDataIndexs.push_back(maxFrame);
        frameDatas.push_back(std::move(step));
    }
    maxFrame += fasterFrame.load();
}

void MultiplayerManager::onCloudStart(int32_t frame, std::optional<std::vector<uint8_t>> state) {
    // The thread goes on at frame + 1, and each step releases up to MAX_FRAME_PER_UPDATE more.
    if (frame < 0 || frame > INT32_MAX - 2 * MAX_FRAME_PER_UPDATE) {
        CorvaneDebug::LogError("[MultiplayerManager] a START at frame ", frame, " dropped");
        return;
    }
    {
        std::lock_guard lock(bufferLock);
        frameDataIndexs.clear();
        frameDatas.clear();
        // A START at 100 with 4 frames per step gives 103: frames 101 to 103 run without inputs
        // and the next step is filed under 104. At the highest accepted frame, INT32_MAX - 120,
        // the sum is at most INT32_MAX - 61, which FrameUpdate still accepts.
        maxFrame = frame + fasterFrame.load();
        // A START at frame 0 has no earlier state to load, so it makes no request.
        if (frame > 0) {
            resetFrame_ = frame;
            resetState_ = std::move(state);
            needResetState_ = true;
        }
    }
    cloudStatus_ = sys::STATE_RUNNING;
}

// With steps filed under 0 and 4 and maxFrame at 7, frames 0 and 4 return their step, the others
// up to 7 the shared empty record, and 8 returns null, meaning wait. A returned step is removed,
// so the caller must ask once per frame, in rising order.
std::shared_ptr<const FrameInfo> MultiplayerManager::getAvailableFrame(int32_t frameIndex) {
    std::lock_guard lock(bufferLock);
    if (maxFrame < frameIndex) return nullptr;
    // A step below the asked frame can never be returned; left in place it would hide every
    // later step behind it.
    while (!frameDataIndexs.empty() && frameDataIndexs.front() < frameIndex) {
        frameDataIndexs.pop_front();
        frameDatas.pop_front();
    }
    if (frameDataIndexs.empty() || frameDataIndexs.front() != frameIndex) return defaultFrame;
    auto step = std::move(frameDatas.front());
    // The two deques run in parallel, one entry each per step, and must be popped together.
    frameDataIndexs.pop_front();
    frameDatas.pop_front();
    return step;
}

int32_t MultiplayerManager::countBuffer(int32_t frameIndex) const {
    std::lock_guard lock(bufferLock);
    // Negative when frameIndex is not released yet, for example -1 for frame 0 right after a
    // reset.
    return maxFrame - frameIndex;
}

bool MultiplayerManager::needResetState() const {
    std::lock_guard lock(bufferLock);
    return needResetState_;
}

int32_t MultiplayerManager::resetFrame() const {
    std::lock_guard lock(bufferLock);
    return resetFrame_;
}

std::optional<std::vector<uint8_t>> MultiplayerManager::resetState() const {
    std::lock_guard lock(bufferLock);
    // Copies the whole state and leaves the request pending; TakeResetRequest moves it out.
    return resetState_;
}

std::optional<MultiplayerManager::ResetRequest> MultiplayerManager::TakeResetRequest() {
    std::lock_guard lock(bufferLock);
    if (!needResetState_) return std::nullopt;
    // Flag, frame and state are taken under one hold of the lock, so a ResetFrameBuffer on the
    // main thread cannot fall in between.
    ResetRequest request{resetFrame_, std::move(resetState_)};
    needResetState_ = false;
    resetFrame_ = 0;
    resetState_.reset();
    return request;
}
