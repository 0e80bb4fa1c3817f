/*
 * Runs one two-player session over a single TCP connection, with calls from the game side and one
 * background thread sharing the members under mu_. The thread polls the sockets, cuts received
 * bytes into messages, handles them, moves the handshake forward and works out which dialog is
 * due. Calls from outside change the same state, may write to the socket at once, and signal an
 * eventfd so that a sleeping poll notices. Methods named Locked expect mu_ to be held, and sending
 * can close the connection and reset the session under the caller.
 */
#include "platform/morvath/Lan.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <lz4.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/morvath/Bytes.h"
#include "platform/morvath/Machine.h"
#include "platform/morvath/StateFile.h"

namespace morvath {

namespace {

enum MsgType : uint8_t {
    kJoin = 1,
    kWelcome = 2,
    kHello = 3,
    kSync = 4,
    kInput = 5,
    kPause = 6,
    kResume = 7,
    kQuit = 8,
};

constexpr uint16_t kProtocolVersion = 1;
constexpr char kProtoMagic[4] = {'M', 'V', 'L', 'N'};
constexpr size_t kMsgHeader = 5;
constexpr size_t kMaxPayload = 256 * 1024;
constexpr size_t kTitleField = 24;
constexpr uint32_t kMaxAhead = 600;  // peer pads buffered beyond the frame to run
// Applies to the TCP connect and to the handshake separately, because FinishConnectLocked restarts
// connSince_; a guest can spend about 3 + 3 seconds before it gives up.
constexpr auto kConnectTimeout = std::chrono::seconds(3);
constexpr auto kStartGrace = std::chrono::seconds(1);
constexpr int kPollMs = 20;

// Pads go out one small message a frame; a peer that vanishes without closing the connection
// is noticed by the keepalive within about ten seconds, and the dialogs then follow.
void TuneSocket(int fd) {
    // The keepalive times add up to 4 idle seconds plus 3 probes 2 seconds apart, 4 + 3 * 2 = 10.
    // TCP_NODELAY keeps the small pad messages from being held back to be merged.
    int one = 1, idle = 4, interval = 2, count = 3;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

std::string CleanTitle(const uint8_t* p) {
    std::string s;
    for (size_t i = 0; i < kTitleField && p[i]; ++i)
        s += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
    return s;
}

}  // namespace

// --- Lifetime --------------------------------------------------------------------------------

void Lan::StartThread() {
    if (thread_.joinable()) thread_.join();  // left by a teardown from the net thread itself
    if (wakeFd_ < 0) wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    stop_ = false;
    thread_ = std::thread(&Lan::Loop, this);
}

void Lan::Wake() {
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

// Ends the thread, the connection and the role, and can be called when nothing runs. The ROM's id
// and title stay, so a server or client created afterwards can still announce the running game.
// Called from a dialog callback it runs on the network thread, which cannot join itself; then
// thread_ and wakeFd_ are left for a later call.
void Lan::Destroy() {
    std::unique_lock lk(mu_);
    stop_ = true;
    Wake();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        std::thread t = std::move(thread_);
        // Loop takes mu_ before it looks at stop_, so joining with the lock held would deadlock.
        lk.unlock();
        t.join();
        lk.lock();
    }
    CloseConnLocked();
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    role_ = Role::None;
    multiplayer_ = false;
    forced_ = false;
    hostNumber_ = 0;
    port_ = 0;
    targetHost_ = 0;
    quitting_ = false;
    shown_ = -1;
    pending_.clear();
    frame_ = 0;
    cv_.notify_all();
    if (!thread_.joinable() && wakeFd_ >= 0) {
        close(wakeFd_);
        wakeFd_ = -1;
    }
}

// --- Entry points --------------------------------------------------------------------------------

uint32_t Lan::CreateServer(const char* address, uint32_t port) {
    Destroy();
    if (!address || port > 65535) return 0;
    in_addr a{};
    if (inet_pton(AF_INET, address, &a) != 1) return 0;
    const uint32_t number = ntohl(a.s_addr);
    if (number == 0 || number == 0xFFFFFFFFu) return 0;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = a;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof sa;
    // Port 0 asks the system for a free one, so the port actually bound is read back for
    // ServerPort.
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        close(fd);
        return 0;
    }
    std::lock_guard lk(mu_);
    role_ = Role::Host;
    listenFd_ = fd;
    hostNumber_ = number;
    port_ = ntohs(sa.sin_port);
    StartThread();
    return number;
}

bool Lan::LoopbackOnly() {
    const char* v = std::getenv(kLoopbackOnlyEnv);
    return v && std::string_view(v) == "1";
}

// True means that an attempt has started, not that the host answered; ConnectedToServer tells that
// later, and a failed attempt can lead to the retry dialog.
bool Lan::CreateClient(uint32_t hostNumber, uint32_t port) {
    Destroy();
    if (hostNumber == 0 || hostNumber == 0xFFFFFFFFu || port == 0 || port > 65535) return false;
    // Tests: a typed code may name any address; nothing may leave the machine.
    if (LoopbackOnly() && (hostNumber >> 24) != 127) return false;
    std::lock_guard lk(mu_);
    role_ = Role::Guest;
    targetHost_ = hostNumber;
    port_ = static_cast<uint16_t>(port);
    if (!StartConnectLocked()) {
        role_ = Role::None;
        return false;
    }
    StartThread();
    return true;
}

bool Lan::GuestConnected() {
    std::lock_guard lk(mu_);
    return role_ == Role::Host && conn_ == Conn::Ready;
}

bool Lan::ConnectedToServer() {
    std::lock_guard lk(mu_);
    return role_ == Role::Guest && conn_ == Conn::Ready;
}

uint32_t Lan::ServerPort() {
    std::lock_guard lk(mu_);
    return role_ == Role::Host ? port_ : 0;
}

void Lan::SetForced(bool on) {
    // The network thread always runs while a server or client exists; nothing to switch.
    std::lock_guard lk(mu_);
    forced_ = on;
}

void Lan::SetMultiplayer() {
    std::lock_guard lk(mu_);
    if (role_ == Role::None) return;
    multiplayer_ = true;
    Wake();
}

void Lan::SendQuit() {
    std::lock_guard lk(mu_);
    quitting_ = true;
    if (fd_ >= 0 && conn_ == Conn::Ready) {
        SendLocked(kQuit, nullptr, 0);
        closeAfterFlush_ = true;
        synced_ = false;
        // If QUIT went out whole, WriteLocked had already emptied out_ before closeAfterFlush_ was
        // set, so the close has to happen here. Otherwise WriteLocked closes once the rest is
        // sent. After a failed send this second close also takes the flag back.
        if (outPos_ >= out_.size()) CloseConnLocked();
    }
    cv_.notify_all();
    Wake();
}

void Lan::Reconnect() {
    std::lock_guard lk(mu_);
    if (role_ != Role::Guest) return;
    quitting_ = false;
    if (fd_ >= 0) return;
    StartConnectLocked();
    Wake();
}

void Lan::LocalPaused(bool paused) {
    std::lock_guard lk(mu_);
    if (conn_ != Conn::Ready) return;
    // Stays quiet when the peer has already announced a pause, and then sends no RESUME either,
    // because pauseSent_ remains false. Repeated calls with the same value send nothing more.
    if (paused && !peerPaused_ && !pauseSent_) {
        SendLocked(kPause, nullptr, 0);
        pauseSent_ = true;
    } else if (!paused && pauseSent_) {
        SendLocked(kResume, nullptr, 0);
        pauseSent_ = false;
    }
}

void Lan::RomStarted(uint32_t romId, const std::string& title) {
    std::lock_guard lk(mu_);
    romLoaded_ = true;
    romId_ = romId;
    romTitle_ = title;
    playSince_ = Clock::now();
    everSynced_ = false;
    // ProgressLocked will send a new HELLO, and a host then syncs afresh. The peer's own HELLO is
    // kept, since the peer may have started its game first.
    helloSent_ = false;
    wrongRom_ = false;
    synced_ = false;
    frame_ = 0;
    local_.clear();
    remote_.clear();
    shown_ = -1;
    cv_.notify_all();
    Wake();
}

void Lan::RomStopped() {
    std::lock_guard lk(mu_);
    romLoaded_ = false;
    synced_ = false;
    shown_ = -1;
    cv_.notify_all();
}

bool Lan::Step(uint16_t localPad, Clock::time_point deadline,
               const std::function<void(uint16_t, uint16_t)>& run) {
    std::unique_lock lk(mu_);
    for (;;) {
        if (synced_) {
            // Normally sends one pad per frame: after a sync at frame 100 nextSend_ is 103, so the
            // first call sends 103 and, once frame 100 has run, the next sends 104. A call
            // repeated after a timeout finds nothing due, so the pad sampled first stays the one
            // both sides use.
            while (nextSend_ <= frame_ + kInputDelay) {
                uint8_t msg[4 + kPadSize];
                Wr32(msg, nextSend_);
                for (int i = 0; i < kPadSize; ++i) msg[4 + i] = (localPad >> i) & 1;
                // Queued before sending, because a failed send clears local_ and a push after it
                // would leave a stray pad.
                local_.push_back(localPad);
                ++nextSend_;
                SendLocked(kInput, msg, sizeof msg);
                if (!synced_) break;  // the write found the connection gone
            }
            if (synced_ && !remote_.empty() && !local_.empty()) break;
        }
        if (Clock::now() >= deadline) return false;
        cv_.wait_until(lk, deadline);
    }
    const uint16_t mine = local_.front(), theirs = remote_.front();
    local_.pop_front();
    remote_.pop_front();
    const bool host = role_ == Role::Host;
    // Runs with mu_ held, which keeps the network thread from taking a snapshot between the frame
    // and ++frame_. The callback must therefore not call methods of this class that lock.
    run(host ? mine : theirs, host ? theirs : mine);
    ++frame_;
    return true;
}

// --- Network thread ------------------------------------------------------------------------------

void Lan::Loop() {
    std::vector<Event> fire;
    for (;;) {
        pollfd fds[3];
        nfds_t n = 0;
        {
            std::lock_guard lk(mu_);
            if (stop_) break;
            fds[n++] = {wakeFd_, POLLIN, 0};
            if (listenFd_ >= 0) fds[n++] = {listenFd_, POLLIN, 0};
            if (fd_ >= 0) {
                // A nonblocking connect reports its end, good or bad, through writability. Later
                // POLLOUT is requested only with output waiting, as an idle socket is writable and
                // poll would return at once.
                short ev = conn_ == Conn::Connecting ? POLLOUT : POLLIN;
                if (conn_ != Conn::Connecting && outPos_ < out_.size()) ev |= POLLOUT;
                fds[n++] = {fd_, ev, 0};
            }
        }
        // No lock here, so game calls do not wait for the poll; descriptors may be closed
        // meanwhile, hence the comparison with the current members afterwards.
        poll(fds, n, kPollMs);
        {
            std::lock_guard lk(mu_);
            if (stop_) break;
            uint64_t drained;
            while (read(wakeFd_, &drained, sizeof drained) > 0) {
            }
            for (nfds_t i = 1; i < n; ++i) {
                if (!fds[i].revents) continue;
                if (fds[i].fd == listenFd_) {
                    AcceptLocked();
                } else if (fds[i].fd == fd_) {
                    if (conn_ == Conn::Connecting)
                        FinishConnectLocked();
                    else if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                        ReadLocked();
                }
            }
            if (fd_ >= 0 && conn_ != Conn::Connecting) WriteLocked();
            const auto now = Clock::now();
            ProgressLocked(now);
            DialogsLocked(now, pending_);
            fire.swap(pending_);
        }
        // Called without mu_, so a callback may call Reconnect or Destroy. fire is local, so
        // Destroy clearing pending_ does not disturb this loop.
        for (auto& e : fire) host_.LanDialog(e.which, e.text);
        fire.clear();
    }
}

bool Lan::StartConnectLocked() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    TuneSocket(fd);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(targetHost_);
    sa.sin_port = htons(port_);
    const int r = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (r != 0 && errno != EINPROGRESS) {
        close(fd);
        return false;
    }
    fd_ = fd;
    connSince_ = Clock::now();
    if (r == 0) {
        conn_ = Conn::Handshaking;
        uint8_t join[6];
        std::memcpy(join, kProtoMagic, 4);
        Wr16(join + 4, kProtocolVersion);
        SendLocked(kJoin, join, sizeof join);
    } else {
        conn_ = Conn::Connecting;
    }
    return true;
}

void Lan::FinishConnectLocked() {
    int err = 0;
    socklen_t len = sizeof err;
    // Writability alone does not mean success; SO_ERROR carries the result of the connect.
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
        CloseConnLocked();
        return;
    }
    conn_ = Conn::Handshaking;
    connSince_ = Clock::now();
    uint8_t join[6];
    std::memcpy(join, kProtoMagic, 4);
    Wr16(join + 4, kProtocolVersion);
    SendLocked(kJoin, join, sizeof join);
}

void Lan::AcceptLocked() {
    const int c = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) return;
    if (fd_ >= 0) {  // one guest at a time
        // Accepted and closed rather than left waiting, since a pending connection would keep
        // listenFd_ readable and make poll return at once.
        close(c);
        return;
    }
    TuneSocket(c);
    fd_ = c;
    conn_ = Conn::Handshaking;
    connSince_ = Clock::now();
}

void Lan::ReadLocked() {
    uint8_t buf[65536];
    for (;;) {
        const ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            in_.insert(in_.end(), buf, buf + n);
            // Stops above 262144 + 5 + 65536 = 327685 bytes, which is enough for the largest
            // message; what remains in the socket makes poll report it again.
            if (in_.size() > kMaxPayload + kMsgHeader + sizeof buf) break;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        CloseConnLocked();  // closed by the peer, or failed
        return;
    }
    ConsumeLocked();
}

void Lan::ConsumeLocked() {
    size_t pos = 0;
    // fd_ is tested first because a handled QUIT empties in_, and in_.size() - pos would then wrap
    // round to a huge value. An INPUT message takes 5 + 4 + 13 = 22 bytes here.
    while (fd_ >= 0 && in_.size() - pos >= kMsgHeader) {
        const uint32_t len = Rd32(&in_[pos]);
        if (len > kMaxPayload) {
            CloseConnLocked();
            return;
        }
        if (in_.size() - pos < kMsgHeader + len) break;
        const uint8_t type = in_[pos + 4];
        const uint8_t* payload = in_.data() + pos + kMsgHeader;
        if (!HandleLocked(type, payload, len)) {
            CloseConnLocked();
            return;
        }
        pos += kMsgHeader + len;
    }
    if (fd_ >= 0) in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(pos));
}

bool Lan::HandleLocked(uint8_t type, const uint8_t* p, size_t n) {
    const bool ready = conn_ == Conn::Ready;
    switch (type) {
        case kJoin:
        case kWelcome: {
            const bool expected = conn_ == Conn::Handshaking &&
                                  (type == kJoin ? role_ == Role::Host : role_ == Role::Guest);
            if (!expected || n != 6 || std::memcmp(p, kProtoMagic, 4) != 0 ||
                Rd16(p + 4) != kProtocolVersion)
                return false;
            if (type == kJoin) {
                uint8_t welcome[6];
                std::memcpy(welcome, kProtoMagic, 4);
                Wr16(welcome + 4, kProtocolVersion);
                SendLocked(kWelcome, welcome, sizeof welcome);
                quitting_ = false;
            }
            conn_ = Conn::Ready;
            return true;
        }
        case kHello:
            if (!ready || n != 4 + kTitleField) return false;
            peerHello_ = true;
            peerRomId_ = Rd32(p);
            peerTitle_ = CleanTitle(p + 4);
            if (role_ == Role::Host) synced_ = false;  // the guest (re)started: sync it again
            return true;
        case kSync: {
            // A state makes sense only for the same ROM, so both HELLOs must have passed and
            // matched; n <= 4 would leave no compressed bytes.
            if (!ready || role_ != Role::Guest || !helloSent_ || !peerHello_ || wrongRom_ ||
                peerRomId_ != romId_ || n <= 4)
                return false;
            std::vector<uint8_t> state(kStateSize);
            if (!DecodeCompressedState(p + 4, n - 4, state.data())) return false;
            host_.LanApply(state.data());
            BeginLockstepLocked(Rd32(p));
            return true;
        }
        case kInput: {
            if (!ready || !synced_ || n != 4 + kPadSize) return false;
            // Pads arrive in unbroken frame order. remote_ holds the pads from frame_ up to
            // nextRemote_, so the difference cannot go below zero; with frame_ at 1000, the pad
            // for 1600 is taken and 1601 ends the connection.
            if (Rd32(p) != nextRemote_ || nextRemote_ - frame_ > kMaxAhead) return false;
            uint16_t pad = 0;
            for (int i = 0; i < kPadSize; ++i) {
                if (p[4 + i] > 1) return false;
                pad |= static_cast<uint16_t>(p[4 + i] << i);
            }
            remote_.push_back(pad);
            ++nextRemote_;
            cv_.notify_all();
            return true;
        }
        case kPause:
        case kResume:
            if (!ready || n != 0) return false;
            peerPaused_ = type == kPause;
            return true;
        case kQuit:
            if (!ready || n != 0) return false;
            CloseConnLocked();
            return true;
        default:
            return false;
    }
}

std::vector<uint8_t> Lan::ReceiveForTesting(bool asHost, uint32_t romId, const uint8_t* bytes,
                                            size_t size, size_t chunk) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return {};
    std::vector<uint8_t> sent;
    auto drain = [&] {
        uint8_t buf[65536];
        for (ssize_t n; (n = recv(pair[1], buf, sizeof buf, MSG_DONTWAIT)) > 0;)
            sent.insert(sent.end(), buf, buf + n);
    };
    std::lock_guard lk(mu_);
    role_ = asHost ? Role::Host : Role::Guest;
    multiplayer_ = true;
    romLoaded_ = true;
    romId_ = romId;
    romTitle_ = "FUZZ";
    fd_ = pair[0];
    conn_ = Conn::Handshaking;
    connSince_ = Clock::now();
    if (!asHost) {
        uint8_t join[6];
        std::memcpy(join, kProtoMagic, 4);
        Wr16(join + 4, kProtocolVersion);
        SendLocked(kJoin, join, sizeof join);
    }
    chunk = std::max<size_t>(chunk, 1);
    for (size_t at = 0; at < size && fd_ >= 0; at += chunk) {
        in_.insert(in_.end(), bytes + at, bytes + std::min(size, at + chunk));
        ConsumeLocked();
        // Passing connSince_ as the current time makes the elapsed time zero, so the connect
        // timeout cannot fire and runs do not depend on the clock.
        if (fd_ >= 0) ProgressLocked(connSince_);
        drain();
    }
    CloseConnLocked();
    close(pair[1]);
    role_ = Role::None;
    multiplayer_ = false;
    romLoaded_ = false;
    everSynced_ = false;
    quitting_ = false;
    frame_ = nextSend_ = nextRemote_ = 0;
    return sent;
}

// Queues the message and tries to write at once; without a usable connection it is dropped. The
// write can fail and close the connection, so code that goes on with the session has to check fd_
// or synced_ first.
void Lan::SendLocked(uint8_t type, const uint8_t* p, size_t n) {
    if (fd_ < 0 || conn_ == Conn::Connecting) return;
    uint8_t h[kMsgHeader];
    Wr32(h, static_cast<uint32_t>(n));
    h[4] = type;
    out_.insert(out_.end(), h, h + kMsgHeader);
    if (n) out_.insert(out_.end(), p, p + n);
    WriteLocked();
    if (fd_ >= 0 && outPos_ < out_.size()) Wake();
}

void Lan::WriteLocked() {
    while (fd_ >= 0 && outPos_ < out_.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the process.
        const ssize_t n =
            send(fd_, out_.data() + outPos_, out_.size() - outPos_, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            outPos_ += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        CloseConnLocked();
        return;
    }
    if (fd_ < 0) return;
    if (outPos_ >= out_.size()) {
        out_.clear();
        outPos_ = 0;
        if (closeAfterFlush_) CloseConnLocked();
    } else if (outPos_ > 65536) {
        out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(outPos_));
        outPos_ = 0;
    }
}

// Role, listener and frame_ survive, so a host can accept the next guest and sync it from where
// its game stands, and a guest can Reconnect. A second call finds fd_ at -1 and closes nothing.
void Lan::CloseConnLocked() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    conn_ = Conn::None;
    in_.clear();
    out_.clear();
    outPos_ = 0;
    closeAfterFlush_ = false;
    ResetSessionLocked();
}

void Lan::ResetSessionLocked() {
    helloSent_ = false;
    peerHello_ = false;
    peerRomId_ = 0;
    peerTitle_.clear();
    wrongRom_ = false;
    peerPaused_ = false;
    pauseSent_ = false;
    synced_ = false;
    local_.clear();
    remote_.clear();
    cv_.notify_all();
}

void Lan::BeginLockstepLocked(uint32_t frame) {
    frame_ = frame;
    // Both sides run the first 3 frames with empty pads, because no pad sent after the sync can
    // apply sooner. For frame 100 the queues cover 100 to 102 and the first real pad is for 103.
    local_.assign(kInputDelay, 0);
    remote_.assign(kInputDelay, 0);
    nextSend_ = nextRemote_ = frame + kInputDelay;
    synced_ = true;
    everSynced_ = true;
    cv_.notify_all();
}

void Lan::ProgressLocked(Clock::time_point now) {
    if (fd_ >= 0 && conn_ != Conn::Ready && now - connSince_ > kConnectTimeout) CloseConnLocked();
    if (conn_ != Conn::Ready) return;
    if (multiplayer_ && romLoaded_ && !helloSent_ && !quitting_) {
        uint8_t hello[4 + kTitleField] = {};
        Wr32(hello, romId_);
        std::memcpy(hello + 4, romTitle_.data(), std::min(romTitle_.size(), kTitleField - 1));
        SendLocked(kHello, hello, sizeof hello);
        // A failed send has already reset the session; leaving true here would suppress HELLO on
        // the next connection.
        helloSent_ = fd_ >= 0;
    }
    if (!helloSent_ || !peerHello_) return;
    if (peerRomId_ != romId_) {
        wrongRom_ = true;
        return;
    }
    if (role_ == Role::Host && !synced_) {
        std::vector<uint8_t> state(kStateSize);
        // mu_ keeps Step out, so no lockstep frame runs while the snapshot is taken and it belongs
        // to frame_.
        host_.LanSnapshot(state.data());
        std::vector<uint8_t> msg(4 + static_cast<size_t>(LZ4_compressBound(kStateSize)));
        Wr32(msg.data(), frame_);
        const int packed = LZ4_compress_default(
            reinterpret_cast<const char*>(state.data()), reinterpret_cast<char*>(msg.data() + 4),
            static_cast<int>(kStateSize), static_cast<int>(msg.size() - 4));
        if (packed <= 0) return;
        SendLocked(kSync, msg.data(), 4 + static_cast<size_t>(packed));
        // No reply is awaited: TCP delivers SYNC ahead of the INPUT messages that follow.
        if (fd_ >= 0) BeginLockstepLocked(frame_);
    }
}

void Lan::DialogsLocked(Clock::time_point now, std::vector<Event>& out) {
    if (!multiplayer_ || !romLoaded_ || quitting_) return;
    // Holds a dialog, or -1 for none. Once the host shows its code or the guest the retry dialog,
    // that one stays until the sync, so a connection coming and going does not swap dialogs. A
    // wrong ROM goes before everything else.
    int want;
    if (wrongRom_)
        want = kDlgWrongRom;
    else if (synced_)
        want = peerPaused_ ? kDlgWaiting : -1;
    else if (role_ == Role::Host)
        want = conn_ != Conn::Ready || shown_ == kDlgCode ? kDlgCode : kDlgWaiting;
    else
        want = conn_ == Conn::None || shown_ == kDlgRetry ? kDlgRetry : kDlgWaiting;
    // The peer usually joins within moments of the start; no dialog flashes up meanwhile.
    if (!everSynced_ && shown_ == -1 && want != kDlgWrongRom && now - playSince_ < kStartGrace)
        return;
    if (want == shown_) return;
    if (want == -1)
        out.push_back({kDlgClose, ""});
    else if (want == kDlgCode)
        out.push_back({want, std::to_string(hostNumber_)});
    else if (want == kDlgWrongRom)
        out.push_back({want, peerTitle_});
    else
        out.push_back({want, ""});
    shown_ = want;
}

}  // namespace morvath
