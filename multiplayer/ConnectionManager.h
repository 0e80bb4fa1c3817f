#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "multiplayer/FrameReassembler.h"
#include "multiplayer/NetworkEvent.h"
#include "multiplayer/NetworkStatus.h"
#include "multiplayer/SocketMessage.h"

namespace engine::net {
class TcpClient;
}
namespace google::protobuf {
class Message;
}

// The one TCP connection to the match server. It connects asynchronously, cuts the received
// stream into frames, sorts the messages into two locked queues by group (0: the in-game
// queue; every other group: the system queue), writes frames without waiting, and reports
// connection changes through a one-slot mailbox (netEvent). Errors never reach the caller:
// they become CONNECTION_FAILED or CONNECTION_LOST.
//
// Threads: Connect, Reconnect and Disconnect on the main thread; sends from any thread, each
// frame written whole and in the order of the calls; the queues and the mailbox taken from any
// thread. Connect and read completions run on the TCP client's I/O thread; a completion of a
// connection that was closed or replaced since changes nothing.
class ConnectionManager {
public:
    static constexpr int32_t BUFFER_SIZE = FrameReassembler::BUFFER_SIZE;
    static constexpr double CONNECT_TIMEOUT_SECONDS = 10;

    explicit ConnectionManager(double connectTimeoutSeconds = CONNECT_TIMEOUT_SECONDS);
    ~ConnectionManager();  // closes without event
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // Drops what the last connection left (queued messages, a cut frame), posts CONNECTING and
    // starts a new connection; CONNECTED or CONNECTION_FAILED follows.
    void Connect(const std::string& host, int port);
    // As Connect, to the host and port given last.
    void Reconnect();
    // Closes the connection or the attempt (whose completion then changes nothing) and empties
    // both queues; state NONE. Posts CONNECTION_LOST when fireEvent is set and there was a
    // connection or attempt to close.
    void Disconnect(bool fireEvent);

    // Sends one frame; dropped while no connection is open, or when the message cannot be
    // encoded. Never blocks.
    void sendMessage(int group, int command);
    void sendMessage(int group, int command, const google::protobuf::Message& message);

    // Takes the whole system queue (groups other than 0), in arrival order.
    std::vector<SocketMessage> getRcvMsgs();
    // Takes the whole in-game queue (group 0), in arrival order.
    std::vector<SocketMessage> getRcvCorvaneMsgs();

    NetworkStatus state() const { return state_.load(); }
    void setState(NetworkStatus s) { state_.store(s); }
    NetworkEvent netEvent() const { return netEvent_.load(); }
    void setNetEvent(NetworkEvent e) { netEvent_.store(e); }
    // Takes the mailbox, leaving NONE.
    NetworkEvent TakeNetEvent() { return netEvent_.exchange(NetworkEvent::NONE); }

    // The current attempt is the IPv6 one.
    bool isIp6() const { return isIp6_.load(); }
    std::string ip() const;
    int port() const;
    // Receive state of the current connection (FrameReassembler::msgLen, receivedByte).
    int32_t msgLen() const;
    int32_t receivedByte() const;

private:
    using Client = std::shared_ptr<engine::net::TcpClient>;

    void StartConnection(std::unique_lock<std::mutex>& lock);
    void doConnect(bool ip6);
    void ConnectCallback(uint64_t generation, bool connected, const std::string& error);
    void ReceiveReadCallback(uint64_t generation, std::string_view bytes);
    void ReceiveFailed(uint64_t generation, const std::string& reason);
    // With connectionLock_ held: closes the current connection and hands its client back.
    Client DisconnectLocked(bool fireEvent);
    void addReeceiveMessage(std::vector<SocketMessage>& messages);
    void ClearQueues();
    void Send(std::string_view frame);

    const double connectTimeoutSeconds_;
    std::atomic<NetworkStatus> state_{NetworkStatus::NONE};
    std::atomic<NetworkEvent> netEvent_{NetworkEvent::NONE};
    std::atomic<bool> isIp6_{false};

    // Guards the fields below; held by every I/O completion while it works.
    mutable std::mutex connectionLock_;
    std::string ip_;
    int port_ = 0;
    uint64_t generation_ = 0;       // of the current client; completions carry theirs
    Client client_;                 // the current connection or attempt
    std::vector<Client> retired_;   // closed on their I/O thread; destroyed on the next call
    FrameReassembler reassembler_;  // the receive buffer, msgLen, receivedByte
    std::vector<SocketMessage> batch_;

    // Guards sendClient_ alone, so that sends never wait for a completion.
    std::mutex clientLock_;
    Client sendClient_;

    std::mutex rcvMsgLocker;
    std::vector<SocketMessage> rcvmsgs;
    std::mutex rcvCorvaneMsgLocker;
    std::vector<SocketMessage> rcvCorvaneMsgs;
};
