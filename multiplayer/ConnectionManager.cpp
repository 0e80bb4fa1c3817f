/*
 * Runs one TCP connection at a time and turns its callbacks into state, a mailbox event and two
 * message queues. Each attempt gets a new generation number that its handlers carry; under
 * connectionLock_ a callback compares it with generation_ and returns if they differ. Received
 * bytes go through the reassembler into batch_ and from there to the queues, while sends use a
 * separate client pointer under clientLock_. Where locks nest, connectionLock_ is taken first;
 * keep that order, or two threads can deadlock.
 */
#include "multiplayer/ConnectionManager.h"

#include "engine/net/TcpClient.h"
#include "framework/CorvaneDebug.h"
#include "multiplayer/MessageGroup.h"

using engine::net::TcpClient;

ConnectionManager::ConnectionManager(double connectTimeoutSeconds)
    : connectTimeoutSeconds_(connectTimeoutSeconds) {}

ConnectionManager::~ConnectionManager() {
    // The handlers capture a raw this, so the current client is closed before the members they use
    // are destroyed.
    Disconnect(false);
}

void ConnectionManager::Connect(const std::string& host, int port) {
    std::unique_lock lock(connectionLock_);
    ip_ = host;
    port_ = port;
    StartConnection(lock);
}

void ConnectionManager::Reconnect() {
    std::unique_lock lock(connectionLock_);
    StartConnection(lock);
}

// Takes the caller's lock by reference because it must release it partway; the callers touch no
// guarded field afterwards.
void ConnectionManager::StartConnection(std::unique_lock<std::mutex>& lock) {
    std::vector<Client> closing = std::move(retired_);
    // A moved-from vector has an unspecified content, so it is emptied explicitly.
    retired_.clear();
    if (client_) closing.push_back(std::move(client_));
    ++generation_;  // the old connection's completions are stale from here on
    ClearQueues();
    reassembler_.Reset();
    // Set before doConnect, which may replace both values at once when the attempt cannot even
    // start.
    state_ = NetworkStatus::CONNECTING;
    netEvent_ = NetworkEvent::CONNECTING;
    doConnect(false);
    // Close waits for a running completion, and that completion may itself be waiting for
    // connectionLock_; closing with the lock held would deadlock.
    lock.unlock();
    // Silent; waits for a completion of the old connection that is running now.
    for (auto& c : closing) c->Close();
}

void ConnectionManager::doConnect(bool ip6) {
    isIp6_ = ip6;
    const uint64_t generation = ++generation_;
    TcpClient::Handlers handlers;
    handlers.connected = [this, generation] { ConnectCallback(generation, true, {}); };
    handlers.failed = [this, generation](const std::string& error) {
        ConnectCallback(generation, false, error);
    };
    handlers.data = [this, generation](std::string_view bytes) {
        ReceiveReadCallback(generation, bytes);
    };
    handlers.closed = [this, generation](const std::string& reason) {
        ReceiveFailed(generation, reason);
    };
    auto fresh = std::make_shared<TcpClient>(std::move(handlers), TcpClient::Delivery::IoThread);
    client_ = fresh;
    {
        // From here on, sends go to the new client; a send that has already copied the old pointer
        // finishes on that one.
        std::lock_guard send(clientLock_);
        sendClient_ = fresh;
    }
    // The engine client resolves the host and tries each of its addresses in turn, of either
    // family, and reports every attempt that ends without a connection with an error text, so
    // no IPv6 attempt follows it; isIp6_ records which attempt this is.
    const bool validPort = port_ > 0 && port_ <= 65535;
    // The range test comes first because the cast would wrap: port 65537 would turn into 1.
    if (!validPort || !fresh->Connect(ip_, static_cast<uint16_t>(port_), connectTimeoutSeconds_)) {
        state_ = NetworkStatus::NONE;
        netEvent_ = NetworkEvent::CONNECTION_FAILED;
        CorvaneDebug::LogError("[ConnectionManager] cannot connect to port " +
                               std::to_string(port_));
    }
}

void ConnectionManager::ConnectCallback(uint64_t generation, bool connected,
                                        const std::string& error) {
    std::lock_guard lock(connectionLock_);
    // Tested under the lock, so the generation cannot change between this check and the writes
    // below.
    if (generation != generation_) return;
    if (connected) {
        state_ = NetworkStatus::CONNECTED;
        netEvent_ = NetworkEvent::CONNECTED;
        CorvaneDebug::Log("[ConnectionManager] connected to " + ip_ + ":" + std::to_string(port_));
        return;  // the client reads from here on
    }
    // The isIp6_ test limits this to one extra attempt: a second end without an error text falls
    // through to CONNECTION_FAILED. State stays CONNECTING meanwhile, and no event is posted for
    // the first attempt.
    if (error.empty() && !isIp6_) {
        // Ended without a connection and without an error: one IPv6 attempt.
        retired_.push_back(std::move(client_));
        doConnect(true);
        return;
    }
    state_ = NetworkStatus::NONE;
    netEvent_ = NetworkEvent::CONNECTION_FAILED;
    CorvaneDebug::LogError("[ConnectionManager] connection failed: " + error);
}

void ConnectionManager::ReceiveReadCallback(uint64_t generation, std::string_view bytes) {
    std::lock_guard lock(connectionLock_);
    if (generation != generation_) return;
    // The last batch still holds the shells of messages moved into the queues, so it is emptied
    // before reuse. connectionLock_ guards it.
    batch_.clear();
    std::string error;
    const bool ok = reassembler_.Feed(bytes, batch_, &error);
    addReeceiveMessage(batch_);
    if (ok) return;
    CorvaneDebug::LogError("[ConnectionManager] receive failed: " + error);
    if (Client c = DisconnectLocked(true)) {
        c->Close();  // from its own I/O thread: returns at once
        // This runs inside a handler of that very client. Dropping the last reference here could
        // destroy it under its own call, so retired_ keeps it until Connect, Reconnect or
        // Disconnect takes it out.
        retired_.push_back(std::move(c));
    }
}

void ConnectionManager::ReceiveFailed(uint64_t generation, const std::string& reason) {
    std::lock_guard lock(connectionLock_);
    if (generation != generation_) return;
    CorvaneDebug::LogError("[ConnectionManager] receive failed: " + reason);
    if (Client c = DisconnectLocked(true)) {
        c->Close();
        retired_.push_back(std::move(c));
    }
}

void ConnectionManager::Disconnect(bool fireEvent) {
    Client c;
    std::vector<Client> closed;
    {
        std::lock_guard lock(connectionLock_);
        c = DisconnectLocked(fireEvent);
        // Moved out so that the retired clients are destroyed when the function returns, after the
        // lock is released.
        closed = std::move(retired_);
        retired_.clear();
    }
    if (c) c->Close();
}

// Only detaches the client; calling Close is left to the caller, since Disconnect must first
// release the lock. Without a client the state still becomes NONE, but no event is posted.
ConnectionManager::Client ConnectionManager::DisconnectLocked(bool fireEvent) {
    state_ = NetworkStatus::NONE;
    if (!client_) return nullptr;
    if (fireEvent) netEvent_ = NetworkEvent::CONNECTION_LOST;
    // Makes callbacks of the detached client that are still to come fail their generation test.
    ++generation_;
    Client c = std::move(client_);
    {
        std::lock_guard send(clientLock_);
        sendClient_.reset();
    }
    ClearQueues();
    reassembler_.Reset();
    return c;
}

void ConnectionManager::addReeceiveMessage(std::vector<SocketMessage>& messages) {
    if (messages.empty()) return;
    {
        // Two passes, so each queue lock is taken once per batch and the two are not held
        // together. Order within a queue is kept: groups 0, 3, 0 put the first and third message
        // in the in-game queue and the second in the system queue.
        std::lock_guard lock(rcvCorvaneMsgLocker);
        for (auto& m : messages)
            if (m.groupId == MessageGroup::INGAME) rcvCorvaneMsgs.push_back(std::move(m));
    }
    std::lock_guard lock(rcvMsgLocker);
    for (auto& m : messages)
        if (m.groupId != MessageGroup::INGAME) rcvmsgs.push_back(std::move(m));
}

void ConnectionManager::ClearQueues() {
    {
        std::lock_guard lock(rcvMsgLocker);
        rcvmsgs.clear();
    }
    std::lock_guard lock(rcvCorvaneMsgLocker);
    rcvCorvaneMsgs.clear();
}

std::vector<SocketMessage> ConnectionManager::getRcvMsgs() {
    std::vector<SocketMessage> taken;
    std::lock_guard lock(rcvMsgLocker);
    // Swapping with an empty vector keeps the lock short and leaves the queue empty for the I/O
    // thread.
    taken.swap(rcvmsgs);
    return taken;
}

std::vector<SocketMessage> ConnectionManager::getRcvCorvaneMsgs() {
    std::vector<SocketMessage> taken;
    std::lock_guard lock(rcvCorvaneMsgLocker);
    taken.swap(rcvCorvaneMsgs);
    return taken;
}

void ConnectionManager::sendMessage(int group, int command) {
    Send(SocketMessage::ToArray(group, command));
}

void ConnectionManager::sendMessage(int group, int command,
                                    const google::protobuf::Message& message) {
    std::string error;
    auto frame = SocketMessage::ToArray(group, command, message, &error);
    if (!frame) {
        CorvaneDebug::LogError("[ConnectionManager] message not sent: " + error);
        return;
    }
    Send(*frame);
}

void ConnectionManager::Send(std::string_view frame) {
    Client c;
    {
        std::lock_guard lock(clientLock_);
        // The copied pointer keeps the client alive during the send, even if another thread
        // disconnects after the lock is released.
        c = sendClient_;
    }
    // Dropped without a connection: a broken one shows itself on the read side.
    if (c) c->Send(frame);
}

std::string ConnectionManager::ip() const {
    std::lock_guard lock(connectionLock_);
    return ip_;
}

int ConnectionManager::port() const {
    std::lock_guard lock(connectionLock_);
    return port_;
}

int32_t ConnectionManager::msgLen() const {
    std::lock_guard lock(connectionLock_);
    return reassembler_.msgLen();
}

int32_t ConnectionManager::receivedByte() const {
    std::lock_guard lock(connectionLock_);
    return reassembler_.receivedByte();
}
