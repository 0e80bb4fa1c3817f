#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "servers/match/Frames.h"

namespace google::protobuf {
class Message;
}

namespace match {

// A scripted player of the match server on 127.0.0.1: it logs in, sends what it is told and
// keeps every frame it receives, in order (tests and tools; a reader thread of its own).
class SeatClient {
public:
    explicit SeatClient(uint16_t port);
    ~SeatClient();
    SeatClient(const SeatClient&) = delete;
    SeatClient& operator=(const SeatClient&) = delete;

    bool ok() const { return fd_ >= 0; }

    bool Send(int group, int command, const std::optional<std::string>& payload = {});
    bool SendMessage(int group, int command, const google::protobuf::Message& message);
    // The login, then its reply's serialised LoginResponse; none without reply in time.
    std::optional<std::string> Login(const std::string& token,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool SendReady();
    bool SendInput(const std::string& pads);

    std::vector<Frame> Received() const;
    // Waits for the n-th frame (counted from 1) of that group and command.
    std::optional<Frame> WaitFor(int group, int command, size_t nth = 1,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    size_t Count(int group, int command) const;
    // Hangs up.
    void Close();

private:
    void Read();

    int fd_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Frame> received_;
    std::mutex writeMutex_;
};

}  // namespace match
