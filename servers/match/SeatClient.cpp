/*
 * Plays one client over a blocking loopback TCP socket. The constructor connects and starts a
 * reader thread, which turns the incoming bytes into frames, appends them to received_ under
 * mutex_ and wakes the waiters. Sending runs on the caller's thread under writeMutex_, so it does
 * not hold up the reader. Frames are not removed from received_, which lets Login and WaitFor pick
 * a reply by its position among frames of the same kind.
 */
#include "servers/match/SeatClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "msg_ingame.pb.h"
#include "msg_system.pb.h"

namespace match {

SeatClient::SeatClient(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    // On failure fd_ stays -1 and no reader starts: ok() is false and Send returns false.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Set before the thread starts, because Read uses fd_ without a lock.
    fd_ = fd;
    reader_ = std::thread([this] { Read(); });
}

SeatClient::~SeatClient() {
    // The shutdown makes the blocked recv return, so the join can finish. The descriptor is closed
    // last, since its number could be reused while Read still held it.
    Close();
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
}

void SeatClient::Close() {
    std::lock_guard w(writeMutex_);
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void SeatClient::Read() {
    FrameReader reader;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::vector<Frame> frames;
        if (!reader.Push(std::string_view(buf, static_cast<size_t>(n)), frames, nullptr)) break;
        std::lock_guard lock(mutex_);
        for (auto& f : frames) received_.push_back(std::move(f));
        changed_.notify_all();
    }
}

bool SeatClient::Send(int group, int command, const std::optional<std::string>& payload) {
    std::string bytes = WriteFrame(group, command, payload);
    // Held for the whole frame: send may take only part of it, and another thread's bytes must not
    // land in between.
    std::lock_guard w(writeMutex_);
    std::string_view rest = bytes;
    while (!rest.empty()) {
        if (fd_ < 0) return false;
        // With MSG_NOSIGNAL a vanished peer gives an error and a false result instead of SIGPIPE.
        const ssize_t n = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        rest.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool SeatClient::SendMessage(int group, int command, const google::protobuf::Message& message) {
    std::string bytes;
    if (!message.SerializePartialToString(&bytes)) return false;
    return Send(group, command, bytes);
}

std::optional<std::string> SeatClient::Login(const std::string& token,
                                             std::chrono::milliseconds timeout) {
    // Counted before sending so that an older reply is not taken for this one: with two already
    // received, the wait is for the third.
    const size_t before = Count(1, 0);
    proto::msg_system::LoginRequest q;
    q.set_accesscode(token);
    if (!SendMessage(1, 0, q)) return std::nullopt;
    auto reply = WaitFor(1, 0, before + 1, timeout);
    if (!reply) return std::nullopt;
    return reply->payload.value_or("");
}

bool SeatClient::SendReady() {
    return Send(0, 1);
}

bool SeatClient::SendInput(const std::string& pads) {
    proto::msg_ingame::MessageInput m;
    m.set_input(pads);
    return SendMessage(0, 3, m);
}

std::vector<Frame> SeatClient::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

size_t SeatClient::Count(int group, int command) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const Frame& f : received_) n += f.group == group && f.command == command;
    return n;
}

std::optional<Frame> SeatClient::WaitFor(int group, int command, size_t nth,
                                         std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    std::optional<Frame> found;
    // Each wake-up recounts from the first frame, so one that arrived before the call also
    // satisfies the wait. On timeout found is still empty.
    changed_.wait_for(lock, timeout, [&] {
        size_t n = 0;
        for (const Frame& f : received_)
            if (f.group == group && f.command == command && ++n == nth) {
                found = f;
                return true;
            }
        return false;
    });
    return found;
}

}  // namespace match
