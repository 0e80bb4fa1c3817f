#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace engine::net {

// An asynchronous TCP connection: connect, read and write run on the client's own I/O
// thread. The handlers run either on that I/O thread (Delivery::IoThread: keep them short and
// hand data on through locks; they are never called concurrently with each other) or on the
// main thread through MainThread::Post (Delivery::MainThread, the default: they run in a later
// frame, in the order the events happened).
//
// Events: `connected` once the connection is up, or `failed` when it could not be made
// (resolution, refusal, time-out); then `data` for each piece read and `closed` once when the
// peer ends the connection or it breaks. Close() is silent: after it returns (or, from an
// I/O-thread handler, after that handler returns) no handler of the connection runs.
class TcpClient {
public:
    enum class Delivery { IoThread, MainThread };
    enum class State { Idle, Connecting, Connected, Closed };

    struct Handlers {
        std::function<void()> connected;
        std::function<void(const std::string& error)> failed;
        std::function<void(std::string_view bytes)> data;
        std::function<void(const std::string& reason)> closed;
    };

    explicit TcpClient(Handlers handlers, Delivery delivery = Delivery::MainThread);
    ~TcpClient();  // closes; must not run inside one of this client's I/O-thread handlers
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Starts connecting; false while a connection is being made or is up. A client that was
    // closed may connect again.
    bool Connect(const std::string& host, uint16_t port, double timeoutSeconds = 10);
    // Queues bytes to be written in order; false unless connected. Any thread.
    bool Send(std::string_view bytes);
    void Close();
    State state() const;
    bool connected() const { return state() == State::Connected; }

    struct Impl;

private:
    Handlers handlers_;
    Delivery delivery_;
    mutable std::mutex mutex_;
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine::net
