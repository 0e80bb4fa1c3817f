#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net {

// A TCP connection as its users see it: TcpClient is the real one (asio), RecordingTcpLink
// the scripted one for tests.
//
// Events: `connected` once the connection is up, or `failed` when it could not be made; then
// `data` for each piece read and `closed` once when the peer ends the connection or it
// breaks. Handlers run on the I/O side (Delivery::IoThread: never concurrently with each
// other) or on the main thread through MainThread::Post (Delivery::MainThread, in a later
// frame, in the order the events happened). Close() is silent: after it returns no handler of
// the connection runs.
class TcpLink {
public:
    enum class Delivery { IoThread, MainThread };
    enum class State { Idle, Connecting, Connected, Closed };

    struct Handlers {
        std::function<void()> connected;
        std::function<void(const std::string& error)> failed;
        std::function<void(std::string_view bytes)> data;
        std::function<void(const std::string& reason)> closed;
    };

    virtual ~TcpLink() = default;

    // Starts connecting; false while a connection is being made or is up. A link that was
    // closed may connect again.
    virtual bool Connect(const std::string& host, uint16_t port, double timeoutSeconds = 10) = 0;
    // Queues bytes to be written in order; false unless connected. Any thread.
    virtual bool Send(std::string_view bytes) = 0;
    virtual void Close() = 0;
    virtual State state() const = 0;
    bool connected() const { return state() == State::Connected; }
};

// Connects without a network, keeps what is sent and answers from a script. With
// Delivery::MainThread the events are posted as TcpClient's are (the state is Connecting
// until `connected` runs); with Delivery::IoThread they run at once on the calling thread.
class RecordingTcpLink : public TcpLink {
public:
    explicit RecordingTcpLink(Handlers handlers, Delivery delivery = Delivery::MainThread);
    ~RecordingTcpLink() override;

    struct ConnectCall {
        std::string host;
        uint16_t port = 0;
        double timeoutSeconds = 0;
    };

    // The script. While `error` is set, connections fail with it ("" lets them through).
    void RefuseConnections(std::string error);
    // Each Send is answered by the next queued reply, delivered as data.
    void QueueReply(std::string bytes);
    // The peer on its own: bytes arrive, or it ends the connection. False unless connected.
    bool PeerSends(std::string bytes);
    bool PeerCloses(std::string reason = "connection closed by the peer");

    // What was asked.
    std::vector<ConnectCall> connects() const;
    std::vector<std::string> sent() const;  // each Send, in order

    bool Connect(const std::string& host, uint16_t port, double timeoutSeconds = 10) override;
    bool Send(std::string_view bytes) override;
    void Close() override;
    State state() const override;

private:
    struct Shared;
    void Emit(uint64_t connection, std::function<void(const Handlers&)> event);

    Delivery delivery_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace engine::net
