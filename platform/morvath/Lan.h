#pragma once

// Local-network two-player play: one host, one guest, over TCP, run by a thread of the core.
//
// Protocol: each message is a u32 little-endian payload length, a u8 type, then the payload.
//   1 JOIN     guest -> host on connect: "MVLN", u16 protocol version
//   2 WELCOME  host -> guest: "MVLN", u16 protocol version
//   3 HELLO    both ways once a ROM runs in two-player mode: u32 ROM id, char[24] title
//   4 SYNC     host -> guest after matching HELLOs: u32 lockstep frame, LZ4 block of the state
//   5 INPUT    both ways: u32 frame, 13 pad bytes (0 or 1)
//   6 PAUSE, 7 RESUME  the sender's game is paused / runs again
//   8 QUIT     the sender leaves the game
// Anything else, out of order, oversized or malformed ends the connection.
//
// Lockstep: both sides start from the host's state at the SYNC frame; before running frame f a
// side sends its own pad for frame f + kInputDelay and runs f only with the peer's pad for f, so
// both run the same frames with the same pads (player 1 the host's pad, player 2 the guest's).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvath {

// What the network side needs from the core.
class LanHost {
public:
    virtual ~LanHost() = default;
    virtual void LanSnapshot(uint8_t* state) = 0;     // the running state (host, for SYNC)
    virtual void LanApply(const uint8_t* state) = 0;  // adopt the host's state (guest)
    virtual void LanDialog(int which, const std::string& text) = 0;  // from the net thread
};

// Dialog callbacks in registration-table order.
enum Dialog : int { kDlgWaiting = 0, kDlgClose = 1, kDlgCode = 2, kDlgRetry = 3, kDlgWrongRom = 4 };

class Lan {
public:
    static constexpr uint32_t kInputDelay = 3;
    using Clock = std::chrono::steady_clock;

    explicit Lan(LanHost& host) : host_(host) {}
    ~Lan() { Destroy(); }
    Lan(const Lan&) = delete;
    Lan& operator=(const Lan&) = delete;

    // Test setting: with this environment variable "1", a client connects only to 127.0.0.0/8
    // and CreateClient fails at once for any other host.
    static constexpr const char* kLoopbackOnlyEnv = "MORVATH_LAN_LOOPBACK_ONLY";
    static bool LoopbackOnly();

    uint32_t CreateServer(const char* address, uint32_t port);
    bool CreateClient(uint32_t hostNumber, uint32_t port);
    void Destroy();
    bool GuestConnected();
    bool ConnectedToServer();
    uint32_t ServerPort();
    void SetForced(bool on);
    void SetMultiplayer();
    bool multiplayer() const { return multiplayer_.load(); }
    void SendQuit();
    void Reconnect();
    void LocalPaused(bool paused);

    // The game side: a ROM started (or stopped) running on this machine.
    void RomStarted(uint32_t romId, const std::string& title);
    void RomStopped();

    // Runs the next lockstep frame through run(pad1, pad2) when both pads for it are known,
    // waiting for the peer's pad until deadline at most. False when no frame ran.
    bool Step(uint16_t localPad, Clock::time_point deadline,
              const std::function<void(uint16_t, uint16_t)>& run);

    // Tests and fuzzing: `bytes` as a peer sends them, `chunk` bytes at a time, to this side of
    // a connection just opened (the host, or a guest that has sent its JOIN) while a ROM of
    // `romId` runs in two-player mode, with the connection's own checks between the chunks. No
    // thread or network is used: a socket pair stands in for the connection, which is closed
    // again at the end. What this side sent, framed. Not while a real session runs.
    std::vector<uint8_t> ReceiveForTesting(bool asHost, uint32_t romId, const uint8_t* bytes,
                                           size_t size, size_t chunk);

private:
    enum class Role { None, Host, Guest };
    enum class Conn { None, Connecting, Handshaking, Ready };
    struct Event {
        int which;
        std::string text;
    };

    void StartThread();
    void StopThreadLocked(std::unique_lock<std::mutex>& lk);
    void Loop();
    void Wake();
    bool StartConnectLocked();
    void AcceptLocked();
    void FinishConnectLocked();
    void ReadLocked();
    void ConsumeLocked();  // the whole messages in in_
    void WriteLocked();
    bool HandleLocked(uint8_t type, const uint8_t* p, size_t n);
    void ProgressLocked(Clock::time_point now);
    void DialogsLocked(Clock::time_point now, std::vector<Event>& out);
    void CloseConnLocked();
    void ResetSessionLocked();
    void SendLocked(uint8_t type, const uint8_t* p, size_t n);
    void BeginLockstepLocked(uint32_t frame);

    LanHost& host_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::thread thread_;
    bool stop_ = false;
    int wakeFd_ = -1;

    Role role_ = Role::None;
    std::atomic<bool> multiplayer_{false};
    bool forced_ = false;
    int listenFd_ = -1;
    uint32_t hostNumber_ = 0;
    uint16_t port_ = 0;
    uint32_t targetHost_ = 0;  // guest: where to connect

    // The running game.
    bool romLoaded_ = false;
    uint32_t romId_ = 0;
    std::string romTitle_;
    Clock::time_point playSince_{};
    bool everSynced_ = false;

    // The connection and its session.
    int fd_ = -1;
    Conn conn_ = Conn::None;
    Clock::time_point connSince_{};
    std::vector<uint8_t> in_, out_;
    size_t outPos_ = 0;
    bool closeAfterFlush_ = false;
    bool quitting_ = false;  // this side sent QUIT: it is leaving and shows nothing more
    bool helloSent_ = false;
    bool peerHello_ = false;
    uint32_t peerRomId_ = 0;
    std::string peerTitle_;
    bool wrongRom_ = false;
    bool peerPaused_ = false;
    bool pauseSent_ = false;

    // Lockstep.
    bool synced_ = false;
    uint32_t frame_ = 0;                   // next frame to run
    uint32_t nextSend_ = 0;                // next frame whose local pad goes out
    uint32_t nextRemote_ = 0;              // next frame whose peer pad is expected
    std::deque<uint16_t> local_, remote_;  // pads from frame_ on

    int shown_ = -1;  // dialog this side last raised, -1 none
    std::vector<Event> pending_;
};

}  // namespace morvath
