#pragma once

#include <cstdint>

class MultiplayerManager;
namespace proto::msg_system {
class PingResponse;
}

// Latency to the match server as a signal level: a ping 3 s after each answer or loss, a loss
// after 3 s without answer. Level 3 below 70 ms, 2 below 150 ms, 1 from 150 ms, 0 after a loss
// or whenever the connection is not up. Times are milliseconds since 0001-01-01 UTC (the ping's
// index), from the world's clock. Main thread only.
class Pinger {
public:
    static constexpr int64_t TIME_OUT_MILLIS = 3000;
    static constexpr int64_t TIME_IDLE_MILLIS = 3000;
    // Unix milliseconds to milliseconds since 0001-01-01.
    static constexpr int64_t EPOCH_OFFSET_MILLIS = 62135596800000LL;

    explicit Pinger(MultiplayerManager& hub) : multiManager(hub) {}

    // The hub's per-frame step runs it.
    void Step();
    void onPong(const proto::msg_system::PingResponse& pong);
    // The last level while the connection is up, else 0.
    int32_t number() const;
    static int32_t calculateNumber(int64_t pingMillis);
    static int64_t NowMillis();

    bool isSending() const { return isSending_; }
    int64_t lastSent() const { return lastSent_; }

private:
    MultiplayerManager& multiManager;
    int32_t _number = 0;
    bool isSending_ = false;
    int64_t lastSent_ = 0;
    int64_t lastReceived_ = 0;
};
