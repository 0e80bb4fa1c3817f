#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/net/TcpLink.h"

namespace engine::net {

// The real TcpLink: connect, read and write run on the client's own I/O thread (standalone
// asio). With Delivery::IoThread keep the handlers short and hand data on through locks.
// Connection failures are resolution, refusal and time-out.
class TcpClient : public TcpLink {
public:
    explicit TcpClient(Handlers handlers, Delivery delivery = Delivery::MainThread);
    ~TcpClient() override;  // closes; must not run inside one of this client's I/O-thread handlers
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    bool Connect(const std::string& host, uint16_t port, double timeoutSeconds = 10) override;
    bool Send(std::string_view bytes) override;
    // After it returns (or, from an I/O-thread handler, after that handler returns) no handler
    // of the connection runs.
    void Close() override;
    State state() const override;

    struct Impl;

private:
    Handlers handlers_;
    Delivery delivery_;
    mutable std::mutex mutex_;
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine::net
