/*
 * Runs a two-seat match server on loopback TCP: one thread in Run accepts clients, reads their
 * frames, sends probes and beats out input steps, while other threads can script, inspect and wait
 * on it. Bytes go from Serve through FrameReader to Handle, which answers logins and pings and
 * passes the rest to RoomMessage; replies leave through SendMessage, SendFrame and Write. mutex_
 * guards the connections, the received frames and the login script; roomsMutex_ guards rooms and
 * faults. Where both are needed roomsMutex_ is taken first, and the methods ending in Locked that
 * touch rooms expect it held.
 */
#include "servers/match/MatchServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <random>

#include "engine/io/Gzip.h"
#include "msg_ingame.pb.h"
#include "msg_system.pb.h"

namespace match {

namespace {

namespace sys = proto::msg_system;
namespace ingame = proto::msg_ingame;

// Command numbers repeat between the groups: 0 is a login in the system group and a frame update
// in the ingame group. A frame is therefore matched on both.
constexpr int kGroupIngame = 0;
constexpr int kGroupSystem = 1;
constexpr int kCommandLogin = 0;
constexpr int kCommandPing = 1;
constexpr int kCommandStatusChanged = 2;
constexpr int kCommandPause = 3;
constexpr int kCommandResume = 4;
constexpr int kCommandLeave = 5;
constexpr int kCommandJoin = 6;
constexpr int kCommandUpload = 7;
constexpr int kCommandNetworkCheck = 8;
constexpr int kCommandFrameUpdate = 0;
constexpr int kCommandReady = 1;
constexpr int kCommandStart = 2;
constexpr int kCommandInput = 3;
constexpr size_t kClientBuffer = 1048576;
constexpr size_t kPadSize = 13;

// The room a lobby token names ("<room>:<nonce>"), or "" when it names none.
std::string RoomOfToken(const std::string& token) {
    // The name must be 1 to 16 letters or digits: "AB12:77" gives "AB12", while ":77" and "A-B:77"
    // give "".
    const size_t colon = token.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 16) return {};
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(token[i]))) return {};
    return token.substr(0, colon);
}

std::string RandomToken() {
    // The generator is shared by all callers and changes with each draw, hence its own mutex.
    static std::mutex m;
    static std::mt19937_64 rng{std::random_device{}()};
    std::lock_guard lock(m);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 24; ++i) s.push_back(hex[rng() & 15]);
    return s;
}

}  // namespace

// Held by shared_ptr, so a thread still writing keeps the object alive after Serve has taken it
// out of the map. Such a writer then finds fd at -1 and stops.
struct MatchServer::Connection {
    int id = 0;
    int fd = -1;  // under writeMutex; -1 once closed
    FrameReader reader;
    std::mutex writeMutex;
    std::atomic<bool> hangingUp{false};
};

// A seat outlives its connection: playerId and reconnectToken stay after a leave, so the same
// player can claim it again. padsChanged marks input not yet sent out in a step.
struct MatchServer::Seat {
    int connection = 0;  // 0 while nobody sits here
    std::string playerId;
    std::string reconnectToken;
    bool ready = false;
    std::string pads = std::string(kPadSize, '\0');
    bool padsChanged = false;
};

// A room with its seats and game state. READY and RUNNING need both seats taken; a player leaving
// the other one behind puts the room back to waiting. steps restarts at each start, while starts
// counts on and tells a first game from a resumed one.
struct MatchServer::RoomState {
    std::string code;
    Seat seats[2];
    int32_t status = sys::STATE_WAITTING_PLAYER;
    std::string owner;
    int32_t framePerUpdate = 1;
    uint64_t steps = 0;
    int starts = 0;
    bool fullPadsNext = false;
    bool awaitingUpload = false;  // a player left a running game: the other one uploads
    std::optional<int32_t> uploadedFrame;
    std::string uploadedState;

    int seated() const { return (seats[0].connection != 0) + (seats[1].connection != 0); }
    // The status part shared by several replies; the owner, the player who paused, is set only
    // while there is one.
    sys::MachineStatus Machine() const {
        sys::MachineStatus m;
        m.set_status(static_cast<sys::MachineStatusCode>(status));
        if (!owner.empty()) m.set_owner(owner);
        return m;
    }
};

// Replaces, at one step of a room, the pads of ofSeat in the update sent to seat, so the two
// players are told different input.
struct MatchServer::Fault {
    std::string room;
    uint64_t step = 0;
    int seat = 0;
    int ofSeat = 0;
    std::string pads;
};

MatchServer::MatchServer() : MatchServer(Options{}) {}

// If any socket call fails the constructor returns without starting the thread.
MatchServer::MatchServer(Options options) : options_(options) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(options_.port);
    // With port 0 the system picks one, and getsockname reads back which.
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    // Set before the thread starts, because Run polls it at once.
    listener_ = fd;
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
}

MatchServer::~MatchServer() {
    {
        // The lock is released before the join: Run needs mutex_ to see stop_, so holding it here
        // would deadlock. The sockets are closed after the join, when the thread no longer uses
        // them.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    if (thread_.joinable()) thread_.join();
    for (auto& [id, c] : connections_) {
        std::lock_guard w(c->writeMutex);
        if (c->fd >= 0) ::close(c->fd);
        c->fd = -1;
    }
    if (listener_ >= 0) ::close(listener_);
}

void MatchServer::SetLogin(LoginScript script) {
    std::lock_guard lock(mutex_);
    login_ = std::move(script);
}

// One pass takes a snapshot of the connections, polls, accepts at most one client, serves those
// with news, then probes and steps when due. A client accepted in this pass is first polled in the
// next.
void MatchServer::Run() {
    using Clock = std::chrono::steady_clock;
    auto nextProbe = Clock::now();
    const auto stepEvery = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(options_.stepSeconds));
    auto nextStep = Clock::now() + stepEvery;
    for (;;) {
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        std::vector<std::shared_ptr<Connection>> polled;
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            for (auto& [id, c] : connections_) {
                fds.push_back({c->fd, POLLIN, 0});
                // The copied pointers line up with fds from index 1 on, as index 0 is the
                // listener. They also keep each connection alive if it is dropped during the pass.
                polled.push_back(c);
            }
        }
        // At most 20 ms, so that stop_ and new connections are looked at again soon. A step due
        // earlier shortens the wait, and one overdue makes it 0.
        int wait = 20;
        if (options_.stepSeconds > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(nextStep - Clock::now());
            wait = std::clamp(static_cast<int>(left.count()), 0, wait);
        }
        ::poll(fds.data(), fds.size(), wait);
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                // Sends small frames at once instead of holding them back to be merged.
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                // The serving thread writes to clients itself, so one that stops reading would
                // hold up every room. After five seconds the send gives up and Write returns
                // false.
                timeval tv{5, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
                auto c = std::make_shared<Connection>();
                c->fd = fd;
                std::lock_guard lock(mutex_);
                c->id = ++accepted_;
                connections_[c->id] = c;
                changed_.notify_all();
            }
        }
        for (size_t i = 0; i < polled.size(); ++i)
            if (fds[i + 1].revents) Serve(polled[i]);
        if (options_.probeIntervalSeconds > 0 && Clock::now() >= nextProbe) {
            nextProbe =
                Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(options_.probeIntervalSeconds));
            for (auto& c : polled) Write(c, WriteFrame(kGroupSystem, kCommandNetworkCheck));
        }
        if (options_.stepSeconds > 0 && Clock::now() >= nextStep) {
            // Counts from the due time, not from now, so small delays do not add up. With a 20 ms
            // beat and a step 250 ms late, the next due time is 230 ms past, more than ten beats,
            // and the beat restarts; a step 100 ms late is caught up one step per pass.
            nextStep += stepEvery;
            // Far behind (a stalled machine): start the beat afresh rather than burst.
            if (Clock::now() - nextStep > 10 * stepEvery) nextStep = Clock::now() + stepEvery;
            Step();
        }
    }
}

// Reads once and handles the frames that became whole. An end of stream, a read error or a frame
// that cannot be read ends the connection; in the last case the frames of that chunk are not
// handled either.
void MatchServer::Serve(const std::shared_ptr<Connection>& c) {
    char buf[65536];
    // A connection marked by Close counts as ended even if bytes are still waiting.
    const ssize_t n = c->hangingUp ? 0 : ::recv(c->fd, buf, sizeof buf, 0);
    std::vector<Frame> frames;
    std::string error;
    if (n > 0 && c->reader.Push(std::string_view(buf, static_cast<size_t>(n)), frames, &error)) {
        for (auto& f : frames) {
            f.connection = c->id;
            {
                // Recorded before it is handled, so a waiting thread may see the frame before its
                // reply has gone out. The lock ends here because Handle takes roomsMutex_, which
                // must not be taken inside mutex_.
                std::lock_guard lock(mutex_);
                received_.push_back(f);
                changed_.notify_all();
            }
            Handle(c, f);
        }
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // The peer left, broke the stream, or the test hung up.
    {
        // First out of the map, so Find no longer returns it, then closed under writeMutex, so no
        // send is using the descriptor. Left comes last and does nothing if a newer login has
        // already taken the seat.
        std::lock_guard lock(mutex_);
        connections_.erase(c->id);
        changed_.notify_all();
    }
    {
        std::lock_guard w(c->writeMutex);
        if (c->fd >= 0) ::close(c->fd);
        c->fd = -1;
    }
    Left(c->id);
}

// Login and ping work without a seat; RoomMessage ignores a sender who has none.
void MatchServer::Handle(const std::shared_ptr<Connection>& c, const Frame& f) {
    if (f.group == kGroupSystem && f.command == kCommandLogin) {
        Login(c, f);
    } else if (f.group == kGroupSystem && f.command == kCommandPing) {
        if (!options_.answerPings) return;
        sys::PingRequest q;
        q.ParsePartialFromString(f.payload.value_or(""));
        sys::PingResponse r;
        // Echoes just the fields the client sent. With neither set the reply has no payload and
        // goes out as 01 21.
        if (q.has_payload()) r.set_payload(q.payload());
        if (q.has_index()) r.set_index(q.index());
        SendMessage(c->id, kGroupSystem, kCommandPing, r);
    } else {
        RoomMessage(c, f);
    }
}

// ---- rooms

MatchServer::RoomState* MatchServer::RoomOfLocked(int connection, int* seat) {
    for (auto& [code, room] : rooms_)
        for (int s = 0; s < 2; ++s)
            if (room->seats[s].connection == connection) {
                if (seat) *seat = s;
                return room.get();
            }
    return nullptr;
}

std::string MatchServer::PlayerIdLocked(int connection) const {
    for (auto& [code, room] : rooms_)
        for (const Seat& seat : room->seats)
            if (seat.connection == connection) return seat.playerId;
    return {};
}

// Seats a client in three tries: the seat whose reconnect token it sends, the room its token
// names, or the scripted room. Filling the second seat makes the room READY and tells the player
// already there.
void MatchServer::Login(const std::shared_ptr<Connection>& c, const Frame& f) {
    LoginScript script;
    {
        std::lock_guard lock(mutex_);
        // Copied so that mutex_ is free again before roomsMutex_ is taken.
        script = login_;
    }
    sys::LoginRequest q;
    q.ParsePartialFromString(f.payload.value_or(""));
    auto refuse = [&](const std::string& cause) {
        sys::LoginResponse r;
        r.set_result(false);
        if (!cause.empty()) r.set_cause(cause);
        SendMessage(c->id, kGroupSystem, kCommandLogin, r);
    };
    if (script.refuse) return refuse(script.cause);

    std::lock_guard rooms(roomsMutex_);
    if (RoomOfLocked(c->id, nullptr)) return refuse("Already logged in");
    RoomState* room = nullptr;
    int seat = -1;
    int replaced = 0;  // an older connection of a player who logs in again
    const std::string& token = q.accesscode();
    // Reconnect tokens are tried before room names, since they lead to a particular seat and keep
    // its player id.
    for (auto& [code, r] : rooms_)
        for (int s = 0; s < 2 && !room; ++s)
            if (!token.empty() && r->seats[s].reconnectToken == token) {
                room = r.get();
                seat = s;
            }
    const bool again = room != nullptr;
    if (!room) {
        std::string code = RoomOfToken(token);
        if (code.empty()) code = script.roomCode;
        auto& slot = rooms_[code];
        if (!slot) {
            slot = std::make_unique<RoomState>();
            slot->code = code;
            // Taken from the script when the room is created; later logins to the room leave it as
            // it is.
            slot->framePerUpdate = script.framePerUpdate;
        }
        room = slot.get();
        for (int s = 0; s < 2 && seat < 0; ++s)
            if (room->seats[s].connection == 0) seat = s;
        if (seat < 0) return refuse("Room is full");
    }
    Seat& mine = room->seats[seat];
    replaced = mine.connection;
    // A player logging in again before its old connection ended: that one has left.
    if (replaced != 0) LeftLocked(*room, seat);
    // Counted after the old connection has left and before this one sits down, so 1 means the
    // other player is there and this login completes the pair.
    const bool filling = room->seated() == 1;
    if (!again) mine.playerId = "player-" + std::to_string(c->id);
    mine.connection = c->id;
    // A new token at each login, so the one just used stops working.
    mine.reconnectToken = RandomToken();
    mine.ready = false;
    mine.pads.assign(kPadSize, '\0');
    mine.padsChanged = false;
    if (filling) {
        room->status = sys::STATE_READY;
        room->owner.clear();
        // Both players must report ready again, including the one who stayed.
        for (Seat& s : room->seats) s.ready = false;
    }

    sys::LoginResponse r;
    r.set_result(true);
    r.set_playerid(mine.playerId);
    r.set_accesscode(room->code);
    if (script.wattingSeconds != 0) r.set_wattingseconds(script.wattingSeconds);
    *r.mutable_machinestatus() = room->Machine();
    r.set_reconnecttoken(mine.reconnectToken);
    if (room->framePerUpdate != 1) r.set_frameperupdate(room->framePerUpdate);
    // The newcomer gets its login reply before the status change below, and the reply already
    // carries the new status.
    SendMessage(c->id, kGroupSystem, kCommandLogin, r);
    if (replaced != 0) Close(replaced);  // its end is no leave: the seat is taken already
    if (filling) {
        sys::PlayerJoinResponse join;
        join.mutable_player()->set_playerid(mine.playerId);
        *join.mutable_machinestatus() = room->Machine();
        SendMessage(room->seats[1 - seat].connection, kGroupSystem, kCommandJoin, join);
        SendStatusLocked(*room);
    }
}

void MatchServer::SendStatusLocked(RoomState& room) {
    sys::MessageMachineStatusChanged m;
    *m.mutable_status() = room.Machine();
    for (const Seat& s : room.seats)
        if (s.connection) SendMessage(s.connection, kGroupSystem, kCommandStatusChanged, m);
}

// Handles what a seated player sends. Commands not listed here, and input of the wrong size, are
// dropped without a reply.
void MatchServer::RoomMessage(const std::shared_ptr<Connection>& c, const Frame& f) {
    std::lock_guard rooms(roomsMutex_);
    int seat = 0;
    RoomState* room = RoomOfLocked(c->id, &seat);
    if (!room) return;
    Seat& mine = room->seats[seat];
    const std::string payload = f.payload.value_or("");
    if (f.group == kGroupIngame && f.command == kCommandReady) {
        mine.ready = true;
        MaybeStartLocked(*room);
    } else if (f.group == kGroupIngame && f.command == kCommandInput) {
        ingame::MessageInput m;
        if (!m.ParsePartialFromString(payload) || m.input().size() != kPadSize) return;
        // Only a real change is marked, which keeps unchanged pads out of the next step. Several
        // changes between two steps leave just the last.
        if (m.input() != mine.pads) {
            mine.pads = m.input();
            mine.padsChanged = true;
        }
    } else if (f.group == kGroupSystem && f.command == kCommandPause) {
        sys::MessagePauseRequest q;
        q.ParsePartialFromString(payload);
        if (room->status != sys::STATE_RUNNING && room->status != sys::STATE_PAUSEED) return;
        // The first to pause becomes the owner. A pause while already paused is still announced to
        // both, with the owner unchanged.
        if (room->status == sys::STATE_RUNNING) {
            room->status = sys::STATE_PAUSEED;
            room->owner = mine.playerId;
        }
        sys::MessagePauseResponse r;
        r.set_status(q.has_status() ? q.status() : sys::STATUS_MAINMENU);
        r.mutable_player()->set_playerid(mine.playerId);
        *r.mutable_machinestatus() = room->Machine();
        for (const Seat& s : room->seats)
            if (s.connection) SendMessage(s.connection, kGroupSystem, kCommandPause, r);
    } else if (f.group == kGroupSystem && f.command == kCommandResume) {
        if (room->status != sys::STATE_RUNNING && room->status != sys::STATE_PAUSEED) return;
        // Only the owner's resume restarts the game. One from the other player is announced too,
        // but with the status still paused.
        if (room->status == sys::STATE_PAUSEED && room->owner == mine.playerId) {
            room->status = sys::STATE_RUNNING;
            room->owner.clear();
        }
        sys::MessageResumeResponse r;
        r.mutable_player()->set_playerid(mine.playerId);
        *r.mutable_machinestatus() = room->Machine();
        for (const Seat& s : room->seats)
            if (s.connection) SendMessage(s.connection, kGroupSystem, kCommandResume, r);
    } else if (f.group == kGroupSystem && f.command == kCommandUpload) {
        sys::UploadGameState m;
        if (!m.ParsePartialFromString(payload) || m.frame() < 0) return;
        room->uploadedFrame = m.frame();
        room->uploadedState = m.state();
        room->awaitingUpload = false;
        // The upload may arrive after both are ready, so the start is tried here as well as on
        // ready.
        MaybeStartLocked(*room);
    }
}

// Starts the game once the room is READY, both seats are taken and ready, and no upload is
// awaited. It can be called at any time and does nothing until then.
void MatchServer::MaybeStartLocked(RoomState& room) {
    if (room.status != sys::STATE_READY || room.seated() < 2 || room.awaitingUpload) return;
    if (!room.seats[0].ready || !room.seats[1].ready) return;
    ingame::MessageFrameStart start;
    // A first game starts from the message's defaults; a later one starts from the frame and state
    // last uploaded.
    if (room.starts > 0 && room.uploadedFrame) {
        start.set_frame(*room.uploadedFrame);
        if (!room.uploadedState.empty()) start.set_state(room.uploadedState);
    }
    room.status = sys::STATE_RUNNING;
    room.steps = 0;
    // The first step carries both pads, giving the clients a full base for the changes that
    // follow.
    room.fullPadsNext = true;
    ++room.starts;
    for (const Seat& s : room.seats) {
        SendMessage(s.connection, kGroupIngame, kCommandStart, start);
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    SendStatusLocked(room);
}

void MatchServer::Left(int connection) {
    std::lock_guard rooms(roomsMutex_);
    int seat = 0;
    if (RoomState* room = RoomOfLocked(connection, &seat)) LeftLocked(*room, seat);
}

// Frees the seat but keeps its player id and token for a return. If the other seat is empty too
// there is nobody to tell, and the room stays as it was.
void MatchServer::LeftLocked(RoomState& room, int seat) {
    Seat& gone = room.seats[seat];
    gone.connection = 0;
    gone.ready = false;
    const Seat& other = room.seats[1 - seat];
    if (!other.connection) return;
    // The game ran: the other player's state is what the one coming back starts from.
    if (room.starts > 0) room.awaitingUpload = true;
    room.status = sys::STATE_WAITTING_PLAYER;
    room.owner.clear();
    sys::PlayerLeaveResponse r;
    r.mutable_player()->set_playerid(gone.playerId);
    *r.mutable_machinestatus() = room.Machine();
    SendMessage(other.connection, kGroupSystem, kCommandLeave, r);
}

void MatchServer::Step() {
    std::lock_guard rooms(roomsMutex_);
    for (auto& [code, room] : rooms_) StepLocked(*room);
}

// Sends both players one step with the pads that changed since the last. Nothing moves while the
// room is paused or a seat is empty.
void MatchServer::StepLocked(RoomState& room) {
    if (room.status != sys::STATE_RUNNING || room.seated() < 2) return;
    // Raised before the faults are compared, so the first step after a start is number 1.
    ++room.steps;
    ingame::FrameInfo info;
    Seat* seats = room.seats;
    if (room.fullPadsNext || seats[0].padsChanged) info.set_input1(seats[0].pads);
    if (room.fullPadsNext || seats[1].padsChanged) info.set_input2(seats[1].pads);
    room.fullPadsNext = false;
    seats[0].padsChanged = seats[1].padsChanged = false;
    for (int s = 0; s < 2; ++s) {
        // Each player gets a copy, so a fault meant for one does not reach the other. Applying a
        // fault does not remove it: a later start reaching the same step meets it again.
        ingame::FrameInfo sent = info;
        for (const Fault& f : faults_)
            if (f.room == room.code && f.step == room.steps && f.seat == s) {
                if (f.ofSeat == 0)
                    sent.set_input1(f.pads);
                else
                    sent.set_input2(f.pads);
            }
        std::string bytes;
        sent.SerializePartialToString(&bytes);
        // When no pads changed the message is empty and the frame has no payload; as group 0,
        // command 0 it shrinks to the single byte 00.
        SendFrame(seats[s].connection, kGroupIngame, kCommandFrameUpdate,
                  bytes.empty() ? std::nullopt : std::optional<std::string>(bytes));
    }
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

std::optional<RoomInfo> MatchServer::Room(const std::string& code) const {
    std::lock_guard rooms(roomsMutex_);
    auto it = rooms_.find(code);
    if (it == rooms_.end()) return std::nullopt;
    const RoomState& r = *it->second;
    RoomInfo info;
    info.code = r.code;
    info.status = r.status;
    info.owner = r.owner;
    info.seated = r.seated();
    // Listed in seat order: "" for a seat not yet used, and the old id for a player who has left.
    for (const Seat& s : r.seats) info.playerIds.push_back(s.playerId);
    info.steps = r.steps;
    info.starts = r.starts;
    info.uploadedFrame = r.uploadedFrame;
    info.framePerUpdate = r.framePerUpdate;
    return info;
}

int MatchServer::ConnectionOf(const std::string& playerId) const {
    std::lock_guard rooms(roomsMutex_);
    for (auto& [code, room] : rooms_)
        for (const Seat& s : room->seats)
            if (s.connection && s.playerId == playerId) return s.connection;
    return 0;
}

void MatchServer::ScriptInputFault(const std::string& room, uint64_t step, int seat, int ofSeat,
                                   std::string pads) {
    std::lock_guard rooms(roomsMutex_);
    faults_.push_back({room, step, seat, ofSeat, std::move(pads)});
}

std::shared_ptr<MatchServer::Connection> MatchServer::Find(int connection) const {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(connection);
    return it == connections_.end() ? nullptr : it->second;
}

// Sends all the bytes, going on after a partial send, under writeMutex so that two threads cannot
// mix their bytes. False means the connection is unknown, closed or failing, and part of the bytes
// may already be out.
bool MatchServer::Write(const std::shared_ptr<Connection>& c, std::string_view bytes) {
    if (!c) return false;
    std::lock_guard w(c->writeMutex);
    while (!bytes.empty()) {
        if (c->fd < 0 || c->hangingUp) return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = ::send(c->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::vector<Frame> MatchServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<Frame> MatchServer::ReceivedFrom(int connection) const {
    std::lock_guard lock(mutex_);
    std::vector<Frame> out;
    for (const auto& f : received_)
        if (f.connection == connection) out.push_back(f);
    return out;
}

int MatchServer::accepted() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

int MatchServer::latestConnection() const {
    // Ids are handed out as 1, 2, 3 and so on, so the count is also the newest id.
    return accepted();
}

bool MatchServer::WaitUntil(const std::function<bool()>& done,
                            std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Unlocked around done(), because the conditions passed in take mutex_ themselves through
        // accepted() or Received().
        lock.unlock();
        if (done()) return true;
        lock.lock();
        if (changed_.wait_until(lock, until) == std::cv_status::timeout) {
            lock.unlock();
            // One last look, in case the condition came true just as the time ran out.
            return done();
        }
    }
}

bool MatchServer::WaitForAccepted(int n, std::chrono::milliseconds timeout) const {
    return WaitUntil([&] { return accepted() >= n; }, timeout);
}

bool MatchServer::WaitForFrames(size_t n, std::chrono::milliseconds timeout) const {
    return WaitUntil([&] { return Received().size() >= n; }, timeout);
}

bool MatchServer::SendFrame(int connection, int group, int command,
                            const std::optional<std::string>& payload, bool compress) {
    return Write(Find(connection), WriteFrame(group, command, payload, compress));
}

// A message with no fields set serializes to nothing, and WriteFrame then sends it as a frame
// without payload.
bool MatchServer::SendMessage(int connection, int group, int command,
                              const google::protobuf::Message& message, bool compress) {
    std::string bytes;
    if (!message.SerializePartialToString(&bytes)) return false;
    return SendFrame(connection, group, command, bytes, compress);
}

bool MatchServer::SendNetworkCheck(int connection) {
    // On the wire this is 01 28: length 1, then group 1 and command 8 in the flag.
    return SendFrame(connection, kGroupSystem, kCommandNetworkCheck);
}

bool MatchServer::SendRaw(int connection, std::string_view bytes) {
    return Write(Find(connection), bytes);
}

bool MatchServer::SendInPieces(int connection, std::string_view bytes,
                               const std::vector<size_t>& cuts, std::chrono::milliseconds pause) {
    auto c = Find(connection);
    size_t from = 0;
    for (size_t cut : cuts) {
        // Skips cuts that are out of order, repeated or past the end. Eight bytes with cuts 3, 3,
        // 10 go out as bytes 0-2, a pause, then 3-7.
        if (cut <= from || cut >= bytes.size()) continue;
        if (!Write(c, bytes.substr(from, cut - from))) return false;
        std::this_thread::sleep_for(pause);
        from = cut;
    }
    return Write(c, bytes.substr(from));
}

bool MatchServer::SendOversizeFrame(int connection) {
    std::string bytes;
    // The length goes out as 80 80 40. Only the flag and 4096 bytes follow, so the declared frame
    // is never completed.
    AppendVarint(bytes, kClientBuffer);  // flag and payload: one byte more than the buffer holds
    bytes.push_back(0x00);
    bytes.append(4096, 'x');
    return SendRaw(connection, bytes);
}

bool MatchServer::SendInflationBomb(int connection) {
    // Over a million zero bytes pack into a small frame, so its length looks ordinary and the
    // limit is passed only on inflating.
    const std::string gz = engine::Gzip::Compress(std::string(kClientBuffer + 1, '\0'), 9);
    std::string bytes;
    AppendVarint(bytes, gz.size() + 1);
    bytes.push_back(static_cast<char>(0x80));  // group 0, command 0, compressed
    bytes += gz;
    return SendRaw(connection, bytes);
}

void MatchServer::Close(int connection) {
    auto c = Find(connection);
    if (!c) return;
    std::lock_guard w(c->writeMutex);
    // Set under writeMutex, so a Write in progress finishes first and later ones return false.
    c->hangingUp = true;
    // The serving thread sees the end and closes the socket.
    if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
}

namespace faults {

// A protobuf field of wire type 0: the number shifted left by three is the tag. Field 1 with value
// 5 is 08 05.
std::string VarintField(int number, uint64_t value) {
    std::string out;
    AppendVarint(out, static_cast<uint64_t>(number) << 3);
    AppendVarint(out, value);
    return out;
}

// Written by hand so that the status can be any number, not just one the enum names. Status 99
// gives 0A 02 08 63: field 1 as a two-byte nested message whose own field 1 is 99. A negative
// status takes ten varint bytes.
std::string StatusChangedWithStatus(int64_t status) {
    const std::string inner = VarintField(1, static_cast<uint64_t>(status));
    std::string out;
    AppendVarint(out, (1u << 3) | 2);
    AppendVarint(out, inner.size());
    return out + inner;
}

}  // namespace faults

}  // namespace match
