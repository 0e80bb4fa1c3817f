/*
 * Measures latency with one ping in flight at a time: Step sends it or gives it up, and onPong
 * turns its answer into a level. The send time doubles as the ping's index, which ties an answer
 * to its ping.
 */
#include "multiplayer/Pinger.h"

#include "engine/core/Time.h"
#include "msg_system.pb.h"
#include "multiplayer/MultiplayerManager.h"

int64_t Pinger::NowMillis() {
    return engine::Time::UnixMs() + EPOCH_OFFSET_MILLIS;
}

int32_t Pinger::calculateNumber(int64_t pingMillis) {
    if (pingMillis < 70) return 3;
    if (pingMillis < 150) return 2;
    return 1;
}

int32_t Pinger::number() const {
    return multiManager.connection().state() == NetworkStatus::CONNECTED ? _number : 0;
}

void Pinger::Step() {
    if (multiManager.connection().state() != NetworkStatus::CONNECTED) {
        isSending_ = false;
        return;
    }
    const int64_t now = NowMillis();
    if (isSending_) {
        if (now - lastSent_ >= TIME_OUT_MILLIS) {
            // A loss counts as an answer for the idle time: a ping sent at 0 is lost at 3000 and
            // the next goes out at 6000.
            lastReceived_ = now;
            _number = 0;
            isSending_ = false;
        }
        return;
    }
    if (now - lastReceived_ >= TIME_IDLE_MILLIS) {
        isSending_ = true;
        lastSent_ = now;
        multiManager.sendPing(now);
    }
}

void Pinger::onPong(const proto::msg_system::PingResponse& pong) {
    // Ignores an answer that comes after its ping was given up, or that belongs to an earlier
    // ping.
    if (!isSending_ || pong.index() != lastSent_) return;
    const int64_t now = NowMillis();
    isSending_ = false;
    lastReceived_ = now;
    _number = calculateNumber(now - lastSent_);
}
