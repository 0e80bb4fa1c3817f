#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "servers/match/Frames.h"

namespace google::protobuf {
class Message;
}

namespace match {

// How the server answers a login.
struct LoginScript {
    bool refuse = false;
    std::string cause;  // the refusal's cause
    std::string roomCode = "R00001";
    int32_t wattingSeconds = 60;
    int32_t framePerUpdate = 1;
};

// A match server on 127.0.0.1 for tests and local play: it accepts any number of clients,
// answers logins (LoginScript) and pings, records every frame it receives, and sends whatever
// a test asks for, well-formed or not. Its own thread serves the sockets; every method may be
// called from any thread.
class MatchServer {
public:
    struct Options {
        uint16_t port = 0;  // 0: one the system picks
        // When above 0, every open connection gets a NETWORK_CHECK probe this often.
        double probeIntervalSeconds = 0;
    };

    MatchServer();
    explicit MatchServer(Options options);
    ~MatchServer();
    MatchServer(const MatchServer&) = delete;
    MatchServer& operator=(const MatchServer&) = delete;

    bool ok() const { return listener_ >= 0; }
    uint16_t port() const { return port_; }

    void SetLogin(LoginScript script);

    // --- What arrived ---
    std::vector<Frame> Received() const;
    std::vector<Frame> ReceivedFrom(int connection) const;
    int accepted() const;          // connections accepted so far
    int latestConnection() const;  // id of the connection accepted last; 0 before any
    // Waits until `done` holds (checked whenever something arrives), at most `timeout`.
    bool WaitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool WaitForAccepted(int n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool WaitForFrames(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // --- Sending (false when the connection is gone) ---
    bool SendFrame(int connection, int group, int command,
                   const std::optional<std::string>& payload = {}, bool compress = false);
    bool SendMessage(int connection, int group, int command,
                     const google::protobuf::Message& message, bool compress = false);
    bool SendNetworkCheck(int connection);
    bool SendRaw(int connection, std::string_view bytes);
    // Sends the bytes cut at the given offsets, pausing between the pieces so that each
    // arrives on its own.
    bool SendInPieces(int connection, std::string_view bytes, const std::vector<size_t>& cuts,
                      std::chrono::milliseconds pause = std::chrono::milliseconds(30));
    // A frame longer than the client's 1 MiB receive buffer (its length prefix and a start).
    bool SendOversizeFrame(int connection);
    // A compressed payload that inflates past 1 MiB.
    bool SendInflationBomb(int connection);
    // Hangs up on the client without a word.
    void Close(int connection);

private:
    struct Connection;

    void Run();
    void Serve(const std::shared_ptr<Connection>& c);
    void Handle(const std::shared_ptr<Connection>& c, const Frame& f);
    std::shared_ptr<Connection> Find(int connection) const;
    bool Write(const std::shared_ptr<Connection>& c, std::string_view bytes);

    Options options_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    bool stop_ = false;  // under mutex_

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<int, std::shared_ptr<Connection>> connections_;
    std::vector<Frame> received_;
    int accepted_ = 0;
    LoginScript login_;
};

// Payload pieces for scripted faults.
namespace faults {
// A varint field of the given number, to append to a serialised message.
std::string VarintField(int number, uint64_t value);
// A MessageMachineStatusChanged whose machine status carries the raw status value.
std::string StatusChangedWithStatus(int64_t status);
}  // namespace faults

}  // namespace match
