/*
 * Drives TcpClient over real loopback sockets, with an echo server on its own thread as the peer
 * and a recorder that counts events and notes which thread they came on. With main-thread delivery
 * the handlers run while the world is stepped, so those tests step until a condition holds. With
 * io-thread delivery nothing needs stepping, and the tests wait on the recorder's condition
 * variable. Handlers point into the recorder, so it is declared before its client and outlives it.
 */
#include "engine/net/TcpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MainThread.h"
#include "servers/backend/RecordingServer.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/Loopback.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
using namespace engine::net;
using vh::test::StepFor;
using vh::test::StepUntil;

namespace {

// Loopback TCP server that echoes what each connection sends; it can hang up on them all.
class EchoServer {
public:
    // The socket listens and both fields are set before the thread starts, so a client can connect
    // as soon as the constructor returns and the thread reads them without a lock.
    EchoServer() {
        fd_ = vh::test::ListenOnLoopback(8, port_);
        thread_ = std::thread([this] { Run(); });
    }
    ~EchoServer() {
        // The thread must be joined before the sockets are closed, because it uses fd_ and changes
        // clients_ until it ends. Its poll wakes at least every 10 ms, which bounds the wait.
        stop_ = true;
        thread_.join();
        for (int c : clients_) ::close(c);
        ::close(fd_);
    }
    uint16_t port() const { return static_cast<uint16_t>(port_); }
    // Only leaves a request; the server thread closes the connections in a later round, so callers
    // wait for the effect.
    void HangUp() { hangUp_ = true; }
    int accepted() const { return accepted_; }

private:
    void Run() {
        while (!stop_) {
            // Built anew each round: entry 0 is the listener and the rest are the clients known
            // before the poll.
            std::vector<pollfd> fds{{fd_, POLLIN, 0}};
            for (int c : clients_) fds.push_back({c, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 10);
            // exchange reads and clears the request in one step, so one call hangs up once and a
            // request made meanwhile is kept for the next round.
            if (hangUp_.exchange(false)) {
                for (int c : clients_) ::close(c);
                clients_.clear();
                // The poll list still names the descriptors just closed, so the rest of the round
                // must be skipped.
                continue;
            }
            if (fds[0].revents & POLLIN) {
                int c = ::accept(fd_, nullptr, nullptr);
                if (c >= 0) {
                    // The new client is not in this round's poll list and is first served in the
                    // next one.
                    clients_.push_back(c);
                    ++accepted_;
                }
            }
            // Walking the poll list and not clients_ lets the body erase from clients_ without
            // upsetting the loop.
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char buf[4096];
                ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                // Zero means the peer closed and a negative result is an error; either way the
                // connection is dropped.
                if (n <= 0) {
                    ::close(fds[i].fd);
                    std::erase(clients_, fds[i].fd);
                } else {
                    ::send(fds[i].fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
                }
            }
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false}, hangUp_{false};
    std::atomic<int> accepted_{0};
    // Needs no lock: the server thread alone touches it until the destructor has joined that
    // thread.
    std::vector<int> clients_;
};

// What the handlers saw, from whichever thread they ran on.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    int connected = 0, failed = 0, closed = 0;
    std::string data, error, reason;
    // Both start true and can only turn false, so they prove something only after at least one
    // event.
    bool allOnMain = true, allOffMain = true;

    // The handlers capture this, so the object must stay in place and outlive the client that
    // holds them.
    TcpClient::Handlers Handlers() {
        TcpClient::Handlers h;
        h.connected = [this] { Note([&] { ++connected; }); };
        h.failed = [this](const std::string& e) { Note([&] { ++failed, error = e; }); };
        h.data = [this](std::string_view b) { Note([&] { data.append(b); }); };
        h.closed = [this](const std::string& r) { Note([&] { ++closed, reason = r; }); };
        return h;
    }
    // Makes the change and notes the thread under one lock, so a waiting test never sees a count
    // without the text that goes with it.
    template <class F>
    void Note(F f) {
        std::lock_guard lock(mutex);
        f();
        bool main = MainThread::IsMainThread();
        allOnMain = allOnMain && main;
        allOffMain = allOffMain && !main;
        changed.notify_all();
    }
    // The predicate runs with the mutex held, so it reads the fields directly; calling Read inside
    // it would lock the same mutex twice. It blocks its thread, so it suits io-thread delivery
    // only: on the main thread, queued handlers could not run meanwhile.
    template <class P>
    bool WaitFor(P pred, double seconds = 5) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), pred);
    }
    // Returns by value, so the caller gets a copy made under the lock.
    template <class F>
    auto Read(F f) {
        std::lock_guard lock(mutex);
        return f();
    }
};

class TcpClientTest : public vh::test::WorldTest {};

TEST_F(TcpClientTest, ConnectEchoAndPeerCloseOnTheMainThread) {
    EchoServer server;
    Seen seen;
    TcpClient client(seen.Handlers());
    ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
    EXPECT_FALSE(client.Connect("127.0.0.1", server.port())) << "one connection at a time";
    ASSERT_TRUE(StepUntil(world(), [&] { return seen.Read([&] { return seen.connected == 1; }); }));
    EXPECT_TRUE(client.connected());

    // Far larger than the server's 4096-byte buffer, so the echo comes back in many pieces and
    // their order is tested. The total is 6 + 100000 + 1 bytes, hence the 7 added below.
    std::string big(100000, 'x');
    EXPECT_TRUE(client.Send("hello "));
    EXPECT_TRUE(client.Send(big));
    EXPECT_TRUE(client.Send("!"));
    ASSERT_TRUE(StepUntil(
        world(), [&] { return seen.Read([&] { return seen.data.size(); }) == big.size() + 7; }));
    EXPECT_EQ(seen.Read([&] { return seen.data; }), "hello " + big + "!");

    server.HangUp();
    ASSERT_TRUE(StepUntil(world(), [&] { return seen.Read([&] { return seen.closed == 1; }); }));
    // A close by the peer ends in Closed, while the client's own Close ends in Idle, as a later
    // test checks.
    EXPECT_EQ(client.state(), TcpClient::State::Closed);
    EXPECT_FALSE(client.Send("late"));
    // Gives a second closed event time to show up before the count is checked.
    StepFor(world(), 0.1);
    EXPECT_EQ(seen.Read([&] { return seen.closed; }), 1);
    EXPECT_EQ(seen.Read([&] { return seen.failed; }), 0);
    EXPECT_TRUE(seen.allOnMain);

    // A closed client connects again.
    ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
    // The recorder is never reset, so the second connection brings the count to 2.
    ASSERT_TRUE(StepUntil(world(), [&] { return seen.Read([&] { return seen.connected == 2; }); }));
}

TEST_F(TcpClientTest, RefusedConnectionFails) {
    Seen seen;
    TcpClient client(seen.Handlers());
    // Connect still returns true: it only says that the attempt has begun, and the refusal arrives
    // later through the failed handler.
    ASSERT_TRUE(client.Connect("127.0.0.1",
                               static_cast<uint16_t>(vh::servers::RecordingServer::ClosedPort())));
    ASSERT_TRUE(StepUntil(world(), [&] { return seen.Read([&] { return seen.failed == 1; }); }));
    EXPECT_FALSE(seen.Read([&] { return seen.error; }).empty());
    StepFor(world(), 0.05);
    EXPECT_EQ(seen.Read([&] { return seen.connected + seen.closed; }), 0);
    EXPECT_EQ(client.state(), TcpClient::State::Closed);
}

TEST_F(TcpClientTest, ConnectTimesOutWhenNothingAnswers) {
    if (auto abort = vh::test::ReadSmallFile("/proc/sys/net/ipv4/tcp_abort_on_overflow");
        abort.rfind("1", 0) == 0)
        GTEST_SKIP() << "this kernel refuses instead of ignoring handshakes to a full queue";
    // A listener whose accept queue is full: further handshakes get no answer.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address was left at port 0, so the system picks one at bind and getsockname writes it
    // back into addr.
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a connect to the full queue would otherwise hold up the test
        // itself.
        int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(f);
    }
    // Lets the handshakes of the fillers settle, so the queue is full before the client tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    Seen seen;
    TcpClient client(seen.Handlers());
    ASSERT_TRUE(client.Connect("127.0.0.1", ntohs(addr.sin_port), 0.3));
    // Waits for either outcome, so an unexpected connection ends the wait at once and shows up as
    // an empty error text.
    ASSERT_TRUE(StepUntil(
        world(), [&] { return seen.Read([&] { return seen.failed + seen.connected; }) > 0; }));
    EXPECT_EQ(seen.Read([&] { return seen.error; }), "connection timed out");
    for (int f : fillers) ::close(f);
    ::close(listener);
}

TEST_F(TcpClientTest, IoThreadDeliveryAndSilentClose) {
    EchoServer server;
    Seen seen;
    TcpClient client(seen.Handlers(), TcpClient::Delivery::IoThread);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(seen.WaitFor([&] { return seen.connected == 1; }));
    ASSERT_TRUE(client.Send("ping"));
    ASSERT_TRUE(seen.WaitFor([&] { return seen.data == "ping"; }));
    EXPECT_TRUE(seen.allOffMain);

    client.Close();
    EXPECT_EQ(client.state(), TcpClient::State::Idle);
    EXPECT_FALSE(client.Send("after"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(seen.Read([&] { return seen.closed; }), 0) << "Close() is silent";
}

TEST_F(TcpClientTest, CloseFromAnIoThreadHandlerAndFromAnotherThread) {
    EchoServer server;
    std::atomic<int> chunks{0};
    TcpClient* self = nullptr;
    TcpClient::Handlers h;
    // Only the data handler is set, so the test has no event for the connection and instead
    // repeats Send until it is accepted.
    h.data = [&](std::string_view) {
        ++chunks;
        self->Close();  // from inside its own handler
    };
    TcpClient client(h, TcpClient::Delivery::IoThread);
    // The handlers are made before the client exists, so the pointer is filled in here, before
    // Connect can lead to any event.
    self = &client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!client.Send("a") && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    while (chunks == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(chunks, 1);
    EXPECT_FALSE(client.connected());

    // Sends from a worker thread while the main thread closes.
    Seen seen;
    TcpClient other(seen.Handlers(), TcpClient::Delivery::IoThread);
    ASSERT_TRUE(other.Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(seen.WaitFor([&] { return seen.connected == 1; }));
    std::thread sender([&] {
        // Results are ignored, since Close may fall anywhere in the 2000 sends and the later ones
        // are refused. What counts is that both threads get through.
        for (int i = 0; i < 2000; ++i) other.Send("0123456789");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    other.Close();
    // The thread uses the client by reference and must end before the client is destroyed.
    sender.join();
    EXPECT_FALSE(other.connected());
}

TEST_F(TcpClientTest, MainThreadEventsOfAClosedConnectionAreDropped) {
    EchoServer server;
    Seen seen;
    TcpClient client(seen.Handlers());
    ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(StepUntil(world(), [&] { return seen.Read([&] { return seen.connected == 1; }); }));
    ASSERT_TRUE(client.Send("queued"));
    // The echo is posted to the main thread but not yet run when the client closes.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls without stepping the world, so the echo stays queued. Stepping here would deliver it
    // and leave nothing for Close to drop.
    while (MainThread::Pending() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    client.Close();
    StepFor(world(), 0.05);
    EXPECT_EQ(seen.Read([&] { return seen.data; }), "");
}

}  // namespace
