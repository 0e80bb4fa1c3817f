#include "servers/match/MatchServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "engine/io/Gzip.h"
#include "msg_system.pb.h"

namespace match {

namespace {

constexpr int kGroupSystem = 1;
constexpr int kCommandLogin = 0;
constexpr int kCommandPing = 1;
constexpr int kCommandNetworkCheck = 8;
constexpr size_t kClientBuffer = 1048576;

std::string RandomToken() {
    static std::mutex m;
    static std::mt19937_64 rng{std::random_device{}()};
    std::lock_guard lock(m);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 24; ++i) s.push_back(hex[rng() & 15]);
    return s;
}

}  // namespace

struct MatchServer::Connection {
    int id = 0;
    int fd = -1;  // under writeMutex; -1 once closed
    FrameReader reader;
    std::mutex writeMutex;
    std::atomic<bool> hangingUp{false};
};

MatchServer::MatchServer() : MatchServer(Options{}) {}

MatchServer::MatchServer(Options options) : options_(options) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(options_.port);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    listener_ = fd;
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
}

MatchServer::~MatchServer() {
    {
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

void MatchServer::Run() {
    using Clock = std::chrono::steady_clock;
    auto nextProbe = Clock::now();
    for (;;) {
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        std::vector<std::shared_ptr<Connection>> polled;
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            for (auto& [id, c] : connections_) {
                fds.push_back({c->fd, POLLIN, 0});
                polled.push_back(c);
            }
        }
        ::poll(fds.data(), fds.size(), 20);
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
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
    }
}

void MatchServer::Serve(const std::shared_ptr<Connection>& c) {
    char buf[65536];
    const ssize_t n = c->hangingUp ? 0 : ::recv(c->fd, buf, sizeof buf, 0);
    std::vector<Frame> frames;
    std::string error;
    if (n > 0 && c->reader.Push(std::string_view(buf, static_cast<size_t>(n)), frames, &error)) {
        for (auto& f : frames) {
            f.connection = c->id;
            {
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
        std::lock_guard lock(mutex_);
        connections_.erase(c->id);
        changed_.notify_all();
    }
    std::lock_guard w(c->writeMutex);
    if (c->fd >= 0) ::close(c->fd);
    c->fd = -1;
}

void MatchServer::Handle(const std::shared_ptr<Connection>& c, const Frame& f) {
    if (f.group != kGroupSystem) return;
    const std::string payload = f.payload.value_or("");
    if (f.command == kCommandLogin) {
        LoginScript script;
        {
            std::lock_guard lock(mutex_);
            script = login_;
        }
        proto::msg_system::LoginResponse r;
        if (script.refuse) {
            r.set_result(false);
            if (!script.cause.empty()) r.set_cause(script.cause);
        } else {
            r.set_result(true);
            r.set_playerid("player-" + std::to_string(c->id));
            r.set_accesscode(script.roomCode);
            if (script.wattingSeconds != 0) r.set_wattingseconds(script.wattingSeconds);
            r.mutable_machinestatus()->set_status(proto::msg_system::STATE_WAITTING_PLAYER);
            r.set_reconnecttoken(RandomToken());
            if (script.framePerUpdate != 1) r.set_frameperupdate(script.framePerUpdate);
        }
        SendMessage(c->id, kGroupSystem, kCommandLogin, r);
    } else if (f.command == kCommandPing) {
        proto::msg_system::PingRequest q;
        q.ParsePartialFromString(payload);
        proto::msg_system::PingResponse r;
        if (q.has_payload()) r.set_payload(q.payload());
        if (q.has_index()) r.set_index(q.index());
        SendMessage(c->id, kGroupSystem, kCommandPing, r);
    }
}

std::shared_ptr<MatchServer::Connection> MatchServer::Find(int connection) const {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(connection);
    return it == connections_.end() ? nullptr : it->second;
}

bool MatchServer::Write(const std::shared_ptr<Connection>& c, std::string_view bytes) {
    if (!c) return false;
    std::lock_guard w(c->writeMutex);
    while (!bytes.empty()) {
        if (c->fd < 0 || c->hangingUp) return false;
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
    return accepted();
}

bool MatchServer::WaitUntil(const std::function<bool()>& done,
                            std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        lock.unlock();
        if (done()) return true;
        lock.lock();
        if (changed_.wait_until(lock, until) == std::cv_status::timeout) {
            lock.unlock();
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

bool MatchServer::SendMessage(int connection, int group, int command,
                              const google::protobuf::Message& message, bool compress) {
    std::string bytes;
    if (!message.SerializePartialToString(&bytes)) return false;
    return SendFrame(connection, group, command, bytes, compress);
}

bool MatchServer::SendNetworkCheck(int connection) {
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
        if (cut <= from || cut >= bytes.size()) continue;
        if (!Write(c, bytes.substr(from, cut - from))) return false;
        std::this_thread::sleep_for(pause);
        from = cut;
    }
    return Write(c, bytes.substr(from));
}

bool MatchServer::SendOversizeFrame(int connection) {
    std::string bytes;
    AppendVarint(bytes, kClientBuffer);  // flag and payload: one byte more than the buffer holds
    bytes.push_back(0x00);
    bytes.append(4096, 'x');
    return SendRaw(connection, bytes);
}

bool MatchServer::SendInflationBomb(int connection) {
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
    c->hangingUp = true;
    // The serving thread sees the end and closes the socket.
    if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
}

namespace faults {

std::string VarintField(int number, uint64_t value) {
    std::string out;
    AppendVarint(out, static_cast<uint64_t>(number) << 3);
    AppendVarint(out, value);
    return out;
}

std::string StatusChangedWithStatus(int64_t status) {
    const std::string inner = VarintField(1, static_cast<uint64_t>(status));
    std::string out;
    AppendVarint(out, (1u << 3) | 2);
    AppendVarint(out, inner.size());
    return out + inner;
}

}  // namespace faults

}  // namespace match
