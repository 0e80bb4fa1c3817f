#include "multiplayer/MultiplayerManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "framework/CorvaneDebug.h"

void MultiplayerManager::Awake() {
    // No check for an earlier hub: the newest one is the registered one.
    mInstance = engine::Ref<MultiplayerManager>(this);
    engine::DontDestroyOnLoad(gameObject());
}

void MultiplayerManager::Update() {
    // Taken out under the lock and delivered outside it, so a handler never holds up a thread
    // that raises an event; events raised meanwhile wait for the next frame.
    std::deque<MultiEvent> pending;
    {
        std::lock_guard lock(eventLock);
        pending.swap(events);
    }
    for (MultiEvent e : pending) fire(e);
}

void MultiplayerManager::addListeners(const EventDelegate& d, const std::vector<MultiEvent>& es) {
    if (!d) return;
    for (MultiEvent e : es) listeners[e] = d;
}

void MultiplayerManager::removeListener(const EventDelegate& d) {
    for (auto it = listeners.begin(); it != listeners.end();) {
        if (it->second == d)
            it = listeners.erase(it);
        else
            ++it;
    }
}

void MultiplayerManager::fire(MultiEvent e, std::any data) {
    if (!isMainThread()) {
        std::lock_guard lock(eventLock);
        events.push_back(e);
        return;
    }
    const auto it = listeners.find(e);
    if (it == listeners.end()) return;
    // A copy: the handler may register or remove handlers while it runs.
    const EventDelegate handler = it->second;
    handler(e, data);
}

bool MultiplayerManager::isMainThread() const {
    return std::this_thread::get_id() == mainThread;
}

// --- Lockstep ---------------------------------------------------------------------------------

void MultiplayerManager::addIngameMessage(IngameMessage message) {
    std::lock_guard lock(ingameLock);
    rcvCorvaneMsgs.push_back(std::move(message));
}

void MultiplayerManager::CorvaneUpdate() {
    std::vector<IngameMessage> received;
    {
        std::lock_guard lock(ingameLock);
        received.swap(rcvCorvaneMsgs);
    }
    for (const auto& m : received) onNetworkReceive(m);
}

void MultiplayerManager::onNetworkReceive(const IngameMessage& message) {
    switch (message.command) {
        case IngameMessage::COMMAND_FRAME_UPDATE:
            FrameUpdate(message.frameInfo);
            break;
        case IngameMessage::COMMAND_START:
            onCloudStart(message.frame, message.state);
            fire(MultiEvent::INGAME_READY);
            break;
        default:
            CorvaneDebug::LogWarning("IngameHandler: unrecognised command ", message.command);
            break;
    }
}

void MultiplayerManager::FrameUpdate(std::optional<FrameInfo> info) {
    std::shared_ptr<const FrameInfo> step;
    if (info) step = std::make_shared<const FrameInfo>(std::move(*info));
    std::lock_guard lock(bufferLock);
    maxFrame += 1;
    if (step) {
        frameDataIndexs.push_back(maxFrame);
        frameDatas.push_back(std::move(step));
    }
    maxFrame += fasterFrame.load();
}

void MultiplayerManager::onCloudStart(int frame, std::optional<std::vector<uint8_t>> state) {
    std::lock_guard lock(bufferLock);
    frameDataIndexs.clear();
    frameDatas.clear();
    maxFrame = frame + fasterFrame.load();
    if (frame > 0) {
        resetFrame_ = frame;
        resetState_ = std::move(state);
        needResetState_ = true;
    }
}

std::shared_ptr<const FrameInfo> MultiplayerManager::getAvailableFrame(int framIndex) {
    std::lock_guard lock(bufferLock);
    if (maxFrame < framIndex) return nullptr;
    // A step below the asked frame can never be returned; left in place it would hide every
    // later step behind it.
    while (!frameDataIndexs.empty() && frameDataIndexs.front() < framIndex) {
        CorvaneDebug::LogWarning("frame step ", frameDataIndexs.front(), " dropped at ", framIndex);
        frameDataIndexs.pop_front();
        frameDatas.pop_front();
    }
    if (frameDataIndexs.empty() || frameDataIndexs.front() != framIndex) return defaultFrame;
    auto step = std::move(frameDatas.front());
    frameDataIndexs.pop_front();
    frameDatas.pop_front();
    return step;
}

int MultiplayerManager::countBuffer(int framIndex) const {
    std::lock_guard lock(bufferLock);
    return maxFrame - framIndex;
}

bool MultiplayerManager::needResetState() const {
    std::lock_guard lock(bufferLock);
    return needResetState_;
}

int MultiplayerManager::resetFrame() const {
    std::lock_guard lock(bufferLock);
    return resetFrame_;
}

std::optional<std::vector<uint8_t>> MultiplayerManager::resetState() const {
    std::lock_guard lock(bufferLock);
    return resetState_;
}

std::optional<MultiplayerManager::ResetRequest> MultiplayerManager::TakeResetRequest() {
    std::lock_guard lock(bufferLock);
    if (!needResetState_) return std::nullopt;
    ResetRequest request{resetFrame_, std::move(resetState_)};
    needResetState_ = false;
    resetFrame_ = 0;
    resetState_.reset();
    return request;
}

// --- Sends ------------------------------------------------------------------------------------

void MultiplayerManager::sendInput(std::span<const uint8_t> input) {
    Record({GROUP_INGAME, COMMAND_INPUT, std::vector<uint8_t>(input.begin(), input.end()), 0});
}

void MultiplayerManager::sendReady() {
    Record({GROUP_INGAME, COMMAND_READY, std::nullopt, 0});
}

void MultiplayerManager::sendUploadState(std::optional<std::vector<uint8_t>> state, int frame) {
    Record({GROUP_SYSTEM, COMMAND_UPLOAD_STATE, std::move(state), frame});
}

void MultiplayerManager::Record(SentMessage message) {
    std::lock_guard lock(sentLock);
    sent.push_back(std::move(message));
}

std::vector<SentMessage> MultiplayerManager::sentMessages() const {
    std::lock_guard lock(sentLock);
    return sent;
}
