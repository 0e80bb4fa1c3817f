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
    // The room of a login whose token names none.
    std::string roomCode = "R00001";
    int32_t wattingSeconds = 60;
    // Sent as it stands (the client clamps it); 1 is left out of the reply.
    int32_t framePerUpdate = 1;
};

// A room as the server holds it.
struct RoomInfo {
    std::string code;
    int32_t status = 0;                  // MachineStatusCode
    std::string owner;                   // the player holding the pause
    int seated = 0;                      // players connected
    std::vector<std::string> playerIds;  // of both seats, "" for a seat never taken
    uint64_t steps = 0;                  // frame steps sent since the last START
    int starts = 0;                      // STARTs sent
    std::optional<int32_t> uploadedFrame;
    int32_t framePerUpdate = 1;
};

// A match server on 127.0.0.1 for tests and local play: it accepts any number of clients,
// answers logins (LoginScript) and pings, records every frame it receives, and sends whatever
// a test asks for, well-formed or not. Its own thread serves the sockets; every method may be
// called from any thread.
//
// Rooms of two seats. A login token of the lobby's form "<room>:<nonce>" seats the player in
// that room (any other token: LoginScript::roomCode), in a free seat or the seat of a player
// who left; a full room refuses it ("Room is full"). A reconnect token (each successful login
// issues a new one) takes its own seat back. The first player waits (STATE_WAITTING_PLAYER);
// the second makes the room STATE_READY, announced to both. Once both seats sent READY the
// room sends START (frame 0 without payload the first time; afterwards the frame and state of
// the last UploadGameState) and runs (STATE_RUNNING): every step (each stepSeconds, or each
// Step()) sends both players a FRAME_UPDATE with the pads that changed since the step before
// (the first step after a START carries both pads; no change: a step without payload).
// Pause and resume requests are answered to both players with the machine status naming the
// owner; only the owner's resume runs the machine again. A player whose connection ends has
// left: the other gets PlayerLeaveResponse (STATE_WAITTING_PLAYER) and is expected to upload
// the state; a player who comes back gets its LoginResponse, the other PlayerJoinResponse,
// both STATE_READY, and after both READY (and the upload) the START with that frame and state.
class MatchServer {
public:
    struct Options {
        uint16_t port = 0;  // 0: one the system picks
        // When above 0, every open connection gets a NETWORK_CHECK probe this often.
        double probeIntervalSeconds = 0;
        // Running rooms step this often; 0: only when Step() is called.
        double stepSeconds = 1.0 / 60;
        // Pings are echoed (false: left unanswered).
        bool answerPings = true;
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

    // --- Rooms ---
    std::optional<RoomInfo> Room(const std::string& code) const;
    // Steps every running room once, at once.
    void Step();
    // The connection of a seated player; 0 when none.
    int ConnectionOf(const std::string& playerId) const;
    // At step `step` (counted from the room's last START) the player in `seat` (0 or 1) is sent
    // `pads` (13 bytes) as that step's input of `ofSeat` instead of the true one: the two
    // machines part from that frame on.
    void ScriptInputFault(const std::string& room, uint64_t step, int seat, int ofSeat,
                          std::string pads);

private:
    struct Connection;
    struct Seat;
    struct RoomState;
    struct Fault;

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

    // Rooms, under roomsMutex_ (taken before mutex_, never while it is held).
    void Login(const std::shared_ptr<Connection>& c, const Frame& f);
    void RoomMessage(const std::shared_ptr<Connection>& c, const Frame& f);
    void Left(int connection);
    void LeftLocked(RoomState& room, int seat);
    void StepLocked(RoomState& room);
    void MaybeStartLocked(RoomState& room);
    void SendStatusLocked(RoomState& room);
    RoomState* RoomOfLocked(int connection, int* seat);
    std::string PlayerIdLocked(int connection) const;
    mutable std::mutex roomsMutex_;
    std::map<std::string, std::unique_ptr<RoomState>> rooms_;
    std::vector<Fault> faults_;
};

// Payload pieces for scripted faults.
namespace faults {
// A varint field of the given number, to append to a serialised message.
std::string VarintField(int number, uint64_t value);
// A MessageMachineStatusChanged whose machine status carries the raw status value.
std::string StatusChangedWithStatus(int64_t status);
}  // namespace faults

}  // namespace match
